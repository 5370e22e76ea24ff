#ifndef KELVANE_PROGPATH_VERSIONRECORDBUILDER_H
#define KELVANE_PROGPATH_VERSIONRECORDBUILDER_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The fixed part of a version record. Versions are four 16-bit parts, the
// most significant first.
struct TFixedFileInfo {
  std::array<std::uint16_t, 4> FileVersion{};
  std::array<std::uint16_t, 4> ProductVersion{};
  std::uint32_t FlagsMask = 0;
  std::uint32_t Flags = 0;
  std::uint32_t Os = 0;
  std::uint32_t Type = 0;
  std::uint32_t Subtype = 0;
  std::uint64_t Date = 0;
};

// Lays out a version record (see VersionRecord.h): the root with the fixed
// part, "StringFileInfo" with one block per code and the strings in the order
// they were added, and "VarFileInfo\Translation".
class TVersionRecordBuilder {
 public:
  void SetFixedInfo(const TFixedFileInfo& info) { FFixedInfo = info; }
  // Adds a string to the block named "blockCode", opening the block if new.
  void AddString(const std::u16string& blockCode, const std::u16string& name,
                 const std::u16string& value);
  void AddTranslation(std::uint16_t language, std::uint16_t codePage);

  // Throws std::length_error when the record would not fit its 16-bit length.
  std::vector<std::uint8_t> Build() const;

 private:
  using TStrings = std::vector<std::pair<std::u16string, std::u16string>>;

  TFixedFileInfo FFixedInfo;
  std::vector<std::pair<std::u16string, TStrings>> FBlocks;
  std::vector<std::uint8_t> FTranslations;
};

#endif
