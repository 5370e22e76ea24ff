#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "progpath/ByteSource.h"
#include "progpath/ElfVersionSection.h"

// A PE fixture made by the build from fixtures/<name>.rc, e.g.
// FixturePath("version", "i686").
std::string FixturePath(const std::string& name, const std::string& arch);

TBytes ReadBytes(const std::string& path);

// A file in a fresh temporary folder, removed with that folder.
class TTempFile {
 public:
  explicit TTempFile(const TBytes& contents);
  ~TTempFile();
  const std::string& Path() const { return FPath; }
  const std::string& Folder() const { return FFolder; }

 private:
  std::string FFolder;
  std::string FPath;
};

// A small little-endian ELF file with one section besides its name table.
struct TElfLayout {
  TBytes File;
  size_t SectionHeader;  // offset of that section's header
};
TElfLayout MakeElf(const TBytes& contents, bool is64,
                   const std::string& sectionName = VersionSectionName);

// Overwrites the `size` bytes at `offset` with `value`, little-endian.
void Poke(TBytes& bytes, size_t offset, uint64_t value, int size);
// The offset of the first node of a version record named "name".
size_t NodeOffset(const TBytes& record, const std::u16string& name);
