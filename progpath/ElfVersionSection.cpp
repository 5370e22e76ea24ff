#include "progpath/ElfVersionSection.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "progpath/ByteOrder.h"
#include "progpath/VersionRecord.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint32_t kNoBitsType = 8;  // a section with no bytes in the file

struct TSection {
  std::uint32_t Name;
  std::uint32_t Type;
  std::uint64_t Offset;
  std::uint64_t Size;
};

// Field offsets of the file header and the section headers, by class.
struct TLayout {
  std::size_t HeaderSize, SectionTable, EntrySize, Count, NamesIndex;
  std::size_t SectionHeaderSize, SectionOffset, SectionSize;
};
constexpr TLayout kLayout32{52, 0x20, 0x2E, 0x30, 0x32, 40, 16, 20};
constexpr TLayout kLayout64{64, 0x28, 0x3A, 0x3C, 0x3E, 64, 24, 32};

}  // namespace

std::vector<std::uint8_t> ReadElfVersionSection(const TByteSource& source) {
  TBytes header;
  const std::uint8_t magic[] = {0x7F, 'E', 'L', 'F'};
  if (!source.Read(0, 16, header) ||
      !std::equal(std::begin(magic), std::end(magic), header.begin()) ||
      header[5] != kLittleEndian ||
      (header[4] != kClass32 && header[4] != kClass64))
    return {};
  bool is64 = header[4] == kClass64;
  const TLayout& layout = is64 ? kLayout64 : kLayout32;
  if (!source.Read(0, layout.HeaderSize, header)) return {};
  std::uint64_t tableOffset = is64 ? ReadLe64(&header[layout.SectionTable])
                                   : ReadLe32(&header[layout.SectionTable]);
  std::size_t entrySize = ReadLe16(&header[layout.EntrySize]);
  std::size_t count = ReadLe16(&header[layout.Count]);
  std::size_t namesIndex = ReadLe16(&header[layout.NamesIndex]);

  TBytes table;
  if (entrySize < layout.SectionHeaderSize || namesIndex >= count ||
      !source.Read(tableOffset, count * entrySize, table))
    return {};
  auto section = [&](std::size_t i) {
    const std::uint8_t* s = &table[i * entrySize];
    auto word = [&](std::size_t at) {
      return is64 ? ReadLe64(s + at) : ReadLe32(s + at);
    };
    return TSection{ReadLe32(s), ReadLe32(s + 4), word(layout.SectionOffset),
                    word(layout.SectionSize)};
  };

  TSection namesSection = section(namesIndex);
  TBytes names;
  if (!source.Read(namesSection.Offset, namesSection.Size, names)) return {};
  const std::size_t wantedSize = sizeof kVersionSectionName;  // NUL included
  for (std::size_t i = 0; i < count; ++i) {
    TSection s = section(i);
    if (s.Type == kNoBitsType || s.Name > names.size() ||
        names.size() - s.Name < wantedSize ||
        std::memcmp(&names[s.Name], kVersionSectionName, wantedSize) != 0)
      continue;
    TBytes record;
    if (!source.Read(s.Offset,
                     std::min<std::uint64_t>(s.Size, kMaxVersionRecordSize),
                     record))
      return {};
    return record;
  }
  return {};
}
