/*
 * Builds the inputs of the version-record tests: paths of fixture PE files, whole files read as
 * bytes, files in throwaway temporary folders, little-endian byte patches and small ELF files that
 * wrap one given section. NodeOffset finds a version-record node by searching for its UTF-16 name
 * and stepping back over the six bytes before the name.
 */
#include "TestFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

std::string FixturePath(const std::string& name, const std::string& arch) {
  // For example, FixturePath("version", "i686") gives the fixture folder followed by
  // "/version_i686.dll".
  return std::string(KELVANE_FIXTURE_DIR) + "/" + name + "_" + arch + ".dll";
}

TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

TTempFile::TTempFile(const TBytes& contents) {
  namespace fs = std::filesystem;
  std::mt19937_64 random(std::random_device{}());
  // Tries up to 100 random folder names; create_directory returns false when the name already
  // exists, so a clash just moves on to the next name.
  for (int attempt = 0; attempt < 100 && FFolder.empty(); ++attempt) {
    fs::path folder =
        fs::temp_directory_path() / ("progpath-" + std::to_string(random()));
    if (fs::create_directory(folder)) FFolder = folder.string();
  }
  if (FFolder.empty()) throw std::runtime_error("no temporary folder");
  FPath = FFolder + "/file";
  std::ofstream out(FPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(contents.data()), contents.size());
}

TTempFile::~TTempFile() { std::filesystem::remove_all(FFolder); }

void Poke(TBytes& bytes, size_t offset, uint64_t value, int size) {
  // Byte i takes bits 8i to 8i+7, so Poke(b, 0, 0x1234, 2) writes 0x34 and then 0x12; any higher
  // bits of value are dropped.
  for (int i = 0; i < size; ++i)
    bytes[offset + i] = static_cast<uint8_t>(value >> 8 * i);
}

TElfLayout MakeElf(const TBytes& contents, bool is64,
                   const std::string& sectionName) {
  // Header, the section's bytes, the name table, then three section headers:
  // the null one, the name table's and the section's.
  const size_t headerSize = is64 ? 64 : 52, entrySize = is64 ? 64 : 40;
  std::string names =
      std::string(1, '\0') + ".shstrtab" + '\0' + sectionName + '\0';
  size_t contentsAt = headerSize, namesAt = contentsAt + contents.size();
  // The header table is aligned to 8 bytes: names that end at offset 100 put the table at (100 +
  // 7) & ~7 = 104.
  size_t tableAt = (namesAt + names.size() + 7) & ~size_t{7};

  TBytes file(tableAt + 3 * entrySize, 0);
  std::copy(contents.begin(), contents.end(), file.begin() + contentsAt);
  std::copy(names.begin(), names.end(), file.begin() + namesAt);
  const uint8_t ident[] = {0x7F, 'E', 'L', 'F', uint8_t(is64 ? 2 : 1), 1, 1};
  std::copy(std::begin(ident), std::end(ident), file.begin());
  Poke(file, 16, 2, 2);              // an executable
  Poke(file, 18, is64 ? 62 : 3, 2);  // x86-64 or i386
  Poke(file, 20, 1, 4);
  Poke(file, is64 ? 0x28 : 0x20, tableAt, is64 ? 8 : 4);
  Poke(file, is64 ? 0x34 : 0x28, headerSize, 2);
  Poke(file, is64 ? 0x3A : 0x2E, entrySize, 2);
  Poke(file, is64 ? 0x3C : 0x30, 3, 2);
  Poke(file, is64 ? 0x3E : 0x32, 1, 2);  // the name table is section 1

  auto section = [&](size_t index, uint32_t name, uint32_t type, size_t offset,
                     size_t size) {
    size_t at = tableAt + index * entrySize;
    Poke(file, at, name, 4);
    Poke(file, at + 4, type, 4);
    Poke(file, at + (is64 ? 24 : 16), offset, is64 ? 8 : 4);
    Poke(file, at + (is64 ? 32 : 20), size, is64 ? 8 : 4);
    return at;
  };
  // Name offset 1 points at ".shstrtab" just after the leading zero byte, and offset 11 points at
  // the section name after ".shstrtab" and its terminator; header 0 stays all zeros.
  section(1, 1, 3, namesAt, names.size());  // a string table
  size_t at = section(2, 11, 1, contentsAt, contents.size());
  return {file, at};
}

size_t NodeOffset(const TBytes& record, const std::u16string& name) {
  TBytes pattern;
  for (char16_t c : name + u'\0') {
    pattern.push_back(static_cast<uint8_t>(c));
    pattern.push_back(static_cast<uint8_t>(c >> 8));
  }
  auto it =
      std::search(record.begin(), record.end(), pattern.begin(), pattern.end());
  if (it == record.end()) throw std::runtime_error("no such node");
  // Six bytes come before a node's name, so this is the node's start; an absent name throws.
  return static_cast<size_t>(it - record.begin()) - 6;
}
