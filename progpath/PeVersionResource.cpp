#include "progpath/PeVersionResource.h"

#include <algorithm>
#include <cstring>

#include "progpath/ByteOrder.h"
#include "progpath/VersionRecord.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kVersionType = 16;
constexpr std::uint32_t kVersionName = 1;
constexpr std::uint32_t kAnyEntry = 0xFFFFFFFF;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000;
constexpr std::size_t kResourceDirectoryIndex = 2;
constexpr std::size_t kSectionHeaderSize = 40;

struct TSection {
  std::uint32_t VirtualAddress;
  std::uint32_t RawSize;
  std::uint32_t RawOffset;
};

// Where the bytes of an image address lie in the file; false when no
// section's file data holds it.
bool FileOffset(const std::vector<TSection>& sections, std::uint32_t rva,
                std::uint64_t& offset) {
  for (const TSection& s : sections) {
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.RawSize) {
      offset = std::uint64_t{s.RawOffset} + (rva - s.VirtualAddress);
      return true;
    }
  }
  return false;
}

// The target of the entry of the resource directory at "directory" whose id
// is "id" (or of its first entry for kAnyEntry).
bool FindEntry(const TByteSource& source, std::uint64_t directory,
               std::uint32_t id, std::uint32_t& target) {
  TBytes header;
  if (!source.Read(directory, 16, header)) return false;
  std::size_t count =
      std::size_t{ReadLe16(&header[12])} + ReadLe16(&header[14]);
  TBytes entries;
  if (count == 0 || !source.Read(directory + 16, count * 8, entries))
    return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &entries[i * 8];
    if (id == kAnyEntry || ReadLe32(entry) == id) {
      target = ReadLe32(entry + 4);
      return true;
    }
  }
  return false;
}

// The image address and size of the version resource's data.
bool FindVersionData(const TByteSource& source, std::uint64_t base,
                     std::uint32_t& rva, std::uint32_t& size) {
  std::uint32_t names, languages, data;
  // Two levels of subdirectories lead to a data entry.
  if (!FindEntry(source, base, kVersionType, names) ||
      !(names & kSubdirectoryBit) ||
      !FindEntry(source, base + (names & ~kSubdirectoryBit), kVersionName,
                 languages) ||
      !(languages & kSubdirectoryBit) ||
      !FindEntry(source, base + (languages & ~kSubdirectoryBit), kAnyEntry,
                 data) ||
      (data & kSubdirectoryBit))
    return false;
  TBytes entry;
  if (!source.Read(base + data, 8, entry)) return false;
  rva = ReadLe32(&entry[0]);
  size = ReadLe32(&entry[4]);
  return true;
}

}  // namespace

std::vector<std::uint8_t> ReadPeVersionResource(const TByteSource& source) {
  TBytes bytes;
  if (!source.Read(0, 64, bytes) || bytes[0] != 'M' || bytes[1] != 'Z')
    return {};
  std::uint64_t peHeader = ReadLe32(&bytes[0x3C]);
  if (!source.Read(peHeader, 24, bytes) ||
      std::memcmp(bytes.data(), "PE\0\0", 4) != 0)
    return {};
  std::uint16_t sectionCount = ReadLe16(&bytes[6]);
  std::uint16_t optionalSize = ReadLe16(&bytes[20]);

  // The data directories follow the optional header's fixed fields, which
  // are longer in 64-bit images (magic 0x20B) than in 32-bit ones (0x10B).
  TBytes optional;
  if (optionalSize < 2 || !source.Read(peHeader + 24, optionalSize, optional))
    return {};
  std::uint16_t magic = ReadLe16(&optional[0]);
  std::size_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
  std::size_t resourceEntry = directories + kResourceDirectoryIndex * 8;
  if (directories == 0 || optionalSize < resourceEntry + 8 ||
      ReadLe32(&optional[directories - 4]) <= kResourceDirectoryIndex)
    return {};
  std::uint32_t resourceRva = ReadLe32(&optional[resourceEntry]);

  TBytes table;
  if (!source.Read(peHeader + 24 + optionalSize,
                   sectionCount * kSectionHeaderSize, table))
    return {};
  std::vector<TSection> sections;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::uint8_t* s = &table[i * kSectionHeaderSize];
    sections.push_back({ReadLe32(s + 12), ReadLe32(s + 16), ReadLe32(s + 20)});
  }

  std::uint64_t base, dataOffset;
  std::uint32_t dataRva, dataSize;
  TBytes record;
  if (resourceRva == 0 || !FileOffset(sections, resourceRva, base) ||
      !FindVersionData(source, base, dataRva, dataSize) ||
      !FileOffset(sections, dataRva, dataOffset) ||
      !source.Read(dataOffset,
                   std::min<std::size_t>(dataSize, kMaxVersionRecordSize),
                   record))
    return {};
  return record;
}
