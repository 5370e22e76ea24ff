/*
 * Finds an executable's version record by trying the PE resource first and then the ELF section.
 * The result is cut to its root's length, so bytes that lack a "VS_VERSION_INFO" root come back
 * empty. Each file function opens and parses the file anew.
 */
#include "progpath/VersionInfo.h"

#include <algorithm>

#include "progpath/ElfVersionSection.h"
#include "progpath/FileSource.h"
#include "progpath/PeVersionResource.h"
#include "progpath/VersionRecord.h"

std::vector<uint8_t> LoadVersionRecord(const TByteSource& source) {
  std::vector<uint8_t> record = ReadPeVersionResource(source);
  if (record.empty()) record = ReadElfVersionSection(source);
  // On an empty record the length is 0, so the result stays empty.
  record.resize(VersionRecordLength(record.data(), record.size()));
  return record;
}

uint32_t FileVersionInfoSize(const std::string& path) {
  return static_cast<uint32_t>(LoadVersionRecord(TFileSource(path)).size());
}

bool FileVersionInfo(const std::string& path, std::vector<uint8_t>& block) {
  std::vector<uint8_t> record = LoadVersionRecord(TFileSource(path));
  // A block shorter than the record gets only its first bytes.
  std::copy_n(record.begin(), std::min(record.size(), block.size()),
              block.begin());
  return !record.empty();
}
