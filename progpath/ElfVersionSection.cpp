/*
 * Finds the version section of a little-endian ELF file through a TByteSource and returns its
 * bytes, capped at MaxVersionRecordSize. It checks the identification bytes, reads the class-sized
 * header at the TLayout offsets, loads the whole section header table and the section-name table,
 * then scans for the first section whose name matches VersionSectionName. Any failed read, bad
 * index or unexpected class or byte order yields an empty vector.
 */
#include "progpath/ElfVersionSection.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "progpath/ByteOrder.h"
#include "progpath/ByteSource.h"
#include "progpath/VersionRecord.h"

namespace {

constexpr uint8_t Class32 = 1;
constexpr uint8_t Class64 = 2;
constexpr uint8_t LittleEndian = 1;
constexpr uint32_t NoBitsType = 8;  // a section with no bytes in the file

struct TSection {
  uint32_t Name;
  uint32_t Type;
  uint64_t Offset;
  uint64_t Size;
};

// Field offsets of the file header and the section headers, by class.
struct TLayout {
  size_t HeaderSize, SectionTable, EntrySize, Count, NamesIndex;
  size_t SectionHeaderSize, SectionOffset, SectionSize;
};
// In the 64-bit case the header is 64 bytes, the table offset is an 8-byte word at 0x28, and each
// section's file offset and size are 8-byte words at 24 and 32 of its 64-byte entry.
constexpr TLayout Layout32{52, 0x20, 0x2E, 0x30, 0x32, 40, 16, 20};
constexpr TLayout Layout64{64, 0x28, 0x3A, 0x3C, 0x3E, 64, 24, 32};

}  // namespace

std::vector<uint8_t> ReadElfVersionSection(const TByteSource& source) {
  TBytes header;
  const uint8_t magic[] = {0x7F, 'E', 'L', 'F'};
  // Byte 4 gives the class and byte 5 the byte order; header[4] and header[5] are in range only
  // because the read of 16 bytes succeeded.
  if (!source.Read(0, 16, header) ||
      !std::equal(std::begin(magic), std::end(magic), header.begin()) ||
      header[5] != LittleEndian ||
      (header[4] != Class32 && header[4] != Class64))
    return {};
  bool is64 = header[4] == Class64;
  const TLayout& layout = is64 ? Layout64 : Layout32;
  // Rereads the header at its class's full size so that all the fields below are in bounds.
  if (!source.Read(0, layout.HeaderSize, header)) return {};
  uint64_t tableOffset = is64 ? ReadLe64(&header[layout.SectionTable])
                              : ReadLe32(&header[layout.SectionTable]);
  size_t entrySize = ReadLe16(&header[layout.EntrySize]);
  size_t count = ReadLe16(&header[layout.Count]);
  size_t namesIndex = ReadLe16(&header[layout.NamesIndex]);

  TBytes table;
  // Entries are stepped by the file's own entry size, so entries larger than the layout's are
  // still read correctly, and the name table index must name an entry inside the table.
  if (entrySize < layout.SectionHeaderSize || namesIndex >= count ||
      !source.Read(tableOffset, count * entrySize, table))
    return {};
  auto section = [&](size_t i) {
    const uint8_t* s = &table[i * entrySize];
    auto word = [&](size_t at) {
      return is64 ? ReadLe64(s + at) : ReadLe32(s + at);
    };
    return TSection{ReadLe32(s), ReadLe32(s + 4), word(layout.SectionOffset),
                    word(layout.SectionSize)};
  };

  TSection namesSection = section(namesIndex);
  TBytes names;
  if (!source.Read(namesSection.Offset, namesSection.Size, names)) return {};
  // Comparing the NUL as well means that a longer name beginning with the same letters does not
  // match.
  const size_t wantedSize = sizeof VersionSectionName;  // NUL included
  for (size_t i = 0; i < count; ++i) {
    TSection s = section(i);
    // Testing s.Name against the size first keeps the subtraction below from wrapping.
    if (s.Type == NoBitsType || s.Name > names.size() ||
        names.size() - s.Name < wantedSize ||
        std::memcmp(&names[s.Name], VersionSectionName, wantedSize) != 0)
      continue;
    TBytes record;
    // Only the first matching section is read; if that read fails the result is empty, and later
    // sections are not tried.
    if (!source.Read(s.Offset, std::min<uint64_t>(s.Size, MaxVersionRecordSize),
                     record))
      return {};
    return record;
  }
  return {};
}
