/*
 * Keeps the running executable's folders and the version strings of one executable file.
 * Construction stores the path function and style, then SetExecutableFile reads the version record
 * and ComputeFolders fills the folders, in that order. A record is read by size, then contents,
 * then the Translation entry that forms CountryCode, then one lookup per string under that code.
 * Folders always come from a fresh call to the path function, so pointing ExecutableFile elsewhere
 * changes the strings but not the folders.
 */
#include "progpath/Progpath.h"

#include <cstdint>
#include <vector>

#include "platform/FileSystem.h"
#include "progpath/VersionInfo.h"
#include "progpath/VersionRecord.h"

namespace {

// Two uppercase hex digits, high nibble first: 0x4B gives "4B".
std::string Hex2(uint8_t b) {
  const char* digits = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
}

}  // namespace

TProgpath::TProgpath(TComponent* owner)
    : TProgpath(owner,
                [] { return TFileSystem::Default().RunningExecutablePath(); }) {
}

TProgpath::TProgpath(TComponent* owner, TExecutablePathFunc executablePath,
                     TPathStyle style)
    : TComponent(owner),
      FExecutablePath(std::move(executablePath)),
      FStyle(std::move(style)) {
  // The record is read before the folders, so an exception here stops construction before
  // ComputeFolders runs.
  SetExecutableFile(FExecutablePath());
  ComputeFolders();
}

void TProgpath::Loaded() {
  // Stored values stay as they were applied; nothing is recomputed.
  TComponent::Loaded();
}

bool TProgpath::Refresh() {
  try {
    SetExecutableFile(FExecutablePath());
    AssignFolders();
    return true;
  } catch (...) {
    return false;
  }
}

void TProgpath::ComputeFolders() {
  try {
    AssignFolders();
  } catch (...) {
  }
}

void TProgpath::AssignFolders() {
  std::string path = FExecutablePath();
  FCurr = FolderCut(path, FStyle);
  // The names are appended straight to Curr, so "X/" with delimiter "/" gives "X/data/".
  FData = FCurr + "data" + FStyle.Delimiter;
  FImages = FCurr + "images" + FStyle.Delimiter;
  FPrev = ParentScan(FCurr, FStyle);
}

void TProgpath::SetExecutableFile(const std::string& value) {
  FExecutableFile = value;
  ReadVersionInfo();
}

void TProgpath::ReadVersionInfo() {
  ClearVersionInfo();
  uint32_t size = FileVersionInfoSize(FExecutableFile);
  // The fields were just cleared, so a file without a record leaves them all empty.
  if (size == 0) return;
  std::vector<uint8_t> block(size, 0);
  FileVersionInfo(FExecutableFile, block);

  // Without a whole first translation there is no block to read strings from.
  TVersionValue translation;
  if (!VerQueryValue(block, "\\VarFileInfo\\Translation", translation) ||
      translation.Bytes.size() < 4)
    return;
  const auto* b = reinterpret_cast<const uint8_t*>(translation.Bytes.data());
  // The entry holds two little-endian 16-bit numbers, and each is written high byte first: bytes
  // 01 02 03 04 give "0201" + "0403" = "02010403".
  FCountryCode = Hex2(b[1]) + Hex2(b[0]) + Hex2(b[3]) + Hex2(b[2]);

  for (auto& entry : VersionStrings()) {
    TVersionValue value;
    if (VerQueryValue(block,
                      "\\StringFileInfo\\" + FCountryCode + "\\" + entry.first,
                      value))
      *entry.second = value.Bytes.substr(0, value.Bytes.find('\0'));
  }
}

void TProgpath::ClearVersionInfo() {
  for (auto& entry : VersionStrings()) entry.second->clear();
  FCountryCode.clear();
}

std::array<std::pair<const char*, std::string*>, 10>
TProgpath::VersionStrings() {
  // The pointers are into this object, so the array is only good while it lives.
  return {{{"CompanyName", &FCompanyName},
           {"FileDescription", &FFileDescription},
           {"FileVersion", &FVersion},
           {"InternalName", &FInternalName},
           {"LegalCopyright", &FLegalCopyright},
           {"LegalTradeMarks", &FLegalTradeMarks},
           {"OriginalFilename", &FOriginalFilename},
           {"ProductName", &FProductName},
           {"ProductVersion", &FProductVersion},
           {"Comments", &FComments}}};
}
