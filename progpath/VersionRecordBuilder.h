#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The fixed part of a version record. Versions are four 16-bit parts, the
// most significant first.
struct TFixedFileInfo {
  std::array<uint16_t, 4> FileVersion{};
  std::array<uint16_t, 4> ProductVersion{};
  uint32_t FlagsMask = 0;
  uint32_t Flags = 0;
  uint32_t Os = 0;
  uint32_t Type = 0;
  uint32_t Subtype = 0;
  uint64_t Date = 0;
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
  void AddTranslation(uint16_t language, uint16_t codePage);

  // Throws std::length_error when the record would not fit its 16-bit length.
  std::vector<uint8_t> Build() const;
  // The same record as a Windows resource script: a VERSIONINFO statement
  // with resource id 1, for a resource compiler to build into an executable.
  // Throws std::invalid_argument for a file date, which a script cannot set.
  std::string ResourceScript() const;

 private:
  using TStrings = std::vector<std::pair<std::u16string, std::u16string>>;

  TFixedFileInfo FFixedInfo;
  std::vector<std::pair<std::u16string, TStrings>> FBlocks;
  std::vector<uint8_t> FTranslations;
};
