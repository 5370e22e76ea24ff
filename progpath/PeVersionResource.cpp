#include "progpath/PeVersionResource.h"

#include <algorithm>
#include <cstring>

#include "progpath/ByteOrder.h"
#include "progpath/ByteSource.h"
#include "progpath/VersionRecord.h"

namespace {

constexpr uint32_t VersionType = 16;
constexpr uint32_t VersionName = 1;
constexpr uint32_t AnyEntry = 0xFFFFFFFF;
constexpr uint32_t SubdirectoryBit = 0x80000000;
constexpr size_t ResourceDirectoryIndex = 2;
constexpr size_t SectionHeaderSize = 40;

struct TSection {
  uint32_t VirtualAddress;
  uint32_t RawSize;
  uint32_t RawOffset;
};

// Where the bytes of an image address lie in the file; false when no
// section's file data holds it.
bool FileOffset(const std::vector<TSection>& sections, uint32_t rva,
                uint64_t& offset) {
  for (const TSection& s : sections) {
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.RawSize) {
      offset = uint64_t{s.RawOffset} + (rva - s.VirtualAddress);
      return true;
    }
  }
  return false;
}

// The target of the entry of the resource directory at "directory" whose id
// is "id" (or of its first entry for AnyEntry).
bool FindEntry(const TByteSource& source, uint64_t directory, uint32_t id,
               uint32_t& target) {
  TBytes header;
  if (!source.Read(directory, 16, header)) return false;
  size_t count = size_t{ReadLe16(&header[12])} + ReadLe16(&header[14]);
  TBytes entries;
  if (count == 0 || !source.Read(directory + 16, count * 8, entries))
    return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = &entries[i * 8];
    if (id == AnyEntry || ReadLe32(entry) == id) {
      target = ReadLe32(entry + 4);
      return true;
    }
  }
  return false;
}

// The image address and size of the version resource's data.
bool FindVersionData(const TByteSource& source, uint64_t base, uint32_t& rva,
                     uint32_t& size) {
  uint32_t names, languages, data;
  // Two levels of subdirectories lead to a data entry.
  if (!FindEntry(source, base, VersionType, names) ||
      !(names & SubdirectoryBit) ||
      !FindEntry(source, base + (names & ~SubdirectoryBit), VersionName,
                 languages) ||
      !(languages & SubdirectoryBit) ||
      !FindEntry(source, base + (languages & ~SubdirectoryBit), AnyEntry,
                 data) ||
      (data & SubdirectoryBit))
    return false;
  TBytes entry;
  if (!source.Read(base + data, 8, entry)) return false;
  rva = ReadLe32(&entry[0]);
  size = ReadLe32(&entry[4]);
  return true;
}

}  // namespace

std::vector<uint8_t> ReadPeVersionResource(const TByteSource& source) {
  TBytes bytes;
  if (!source.Read(0, 64, bytes) || bytes[0] != 'M' || bytes[1] != 'Z')
    return {};
  uint64_t peHeader = ReadLe32(&bytes[0x3C]);
  if (!source.Read(peHeader, 24, bytes) ||
      std::memcmp(bytes.data(), "PE\0\0", 4) != 0)
    return {};
  uint16_t sectionCount = ReadLe16(&bytes[6]);
  uint16_t optionalSize = ReadLe16(&bytes[20]);

  // The data directories follow the optional header's fixed fields, which
  // are longer in 64-bit images (magic 0x20B) than in 32-bit ones (0x10B).
  TBytes optional;
  if (optionalSize < 2 || !source.Read(peHeader + 24, optionalSize, optional))
    return {};
  uint16_t magic = ReadLe16(&optional[0]);
  size_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
  size_t resourceEntry = directories + ResourceDirectoryIndex * 8;
  if (directories == 0 || optionalSize < resourceEntry + 8 ||
      ReadLe32(&optional[directories - 4]) <= ResourceDirectoryIndex)
    return {};
  uint32_t resourceRva = ReadLe32(&optional[resourceEntry]);

  TBytes table;
  if (!source.Read(peHeader + 24 + optionalSize,
                   sectionCount * SectionHeaderSize, table))
    return {};
  std::vector<TSection> sections;
  for (size_t i = 0; i < sectionCount; ++i) {
    const uint8_t* s = &table[i * SectionHeaderSize];
    sections.push_back({ReadLe32(s + 12), ReadLe32(s + 16), ReadLe32(s + 20)});
  }

  uint64_t base, dataOffset;
  uint32_t dataRva, dataSize;
  TBytes record;
  if (resourceRva == 0 || !FileOffset(sections, resourceRva, base) ||
      !FindVersionData(source, base, dataRva, dataSize) ||
      !FileOffset(sections, dataRva, dataOffset) ||
      !source.Read(dataOffset, std::min<size_t>(dataSize, MaxVersionRecordSize),
                   record))
    return {};
  return record;
}
