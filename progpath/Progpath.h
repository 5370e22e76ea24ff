#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "progpath/Component.h"
#include "progpath/FolderPath.h"

// Knows the folder of the running executable, three folders derived from it,
// and the strings of an executable's version record (by default, the running
// executable's own). Never shows a message.
class TProgpath : public TComponent {
 public:
  using TExecutablePathFunc = std::function<std::string()>;

  // Reads the running executable's version record, then computes the
  // folders. An exception while reading the record reaches the caller.
  explicit TProgpath(TComponent* owner);
  // The same, with the way to learn the running executable's path and the
  // style of its folders given.
  TProgpath(TComponent* owner, TExecutablePathFunc executablePath,
            TPathStyle style = NativePathStyle());

  void Loaded() override;

  // Points ExecutableFile, the version strings and the folders back at the
  // running executable, in that order. False when an exception stopped it;
  // what was assigned before then stays.
  bool Refresh();
  // Fills Curr, Data, Images and Prev from the running executable's path;
  // drops any exception, keeping what was assigned before it.
  void ComputeFolders();
  // Refills the ten version strings and CountryCode from ExecutableFile.
  void ReadVersionInfo();
  // Empties the ten version strings and CountryCode.
  void ClearVersionInfo();

  const std::string& Curr() const { return FCurr; }
  void SetCurr(const std::string& value) { FCurr = value; }
  const std::string& Data() const { return FData; }
  void SetData(const std::string& value) { FData = value; }
  const std::string& Images() const { return FImages; }
  void SetImages(const std::string& value) { FImages = value; }
  const std::string& Prev() const { return FPrev; }
  void SetPrev(const std::string& value) { FPrev = value; }
  const std::string& User1() const { return FUser1; }
  void SetUser1(const std::string& value) { FUser1 = value; }
  const std::string& User2() const { return FUser2; }
  void SetUser2(const std::string& value) { FUser2 = value; }
  const std::string& CompanyName() const { return FCompanyName; }
  void SetCompanyName(const std::string& value) { FCompanyName = value; }
  const std::string& FileDescription() const { return FFileDescription; }
  void SetFileDescription(const std::string& value) {
    FFileDescription = value;
  }
  const std::string& Version() const { return FVersion; }
  void SetVersion(const std::string& value) { FVersion = value; }
  const std::string& InternalName() const { return FInternalName; }
  void SetInternalName(const std::string& value) { FInternalName = value; }
  const std::string& LegalCopyright() const { return FLegalCopyright; }
  void SetLegalCopyright(const std::string& value) { FLegalCopyright = value; }
  const std::string& LegalTradeMarks() const { return FLegalTradeMarks; }
  void SetLegalTradeMarks(const std::string& value) {
    FLegalTradeMarks = value;
  }
  const std::string& OriginalFilename() const { return FOriginalFilename; }
  void SetOriginalFilename(const std::string& value) {
    FOriginalFilename = value;
  }
  const std::string& ProductName() const { return FProductName; }
  void SetProductName(const std::string& value) { FProductName = value; }
  const std::string& ProductVersion() const { return FProductVersion; }
  void SetProductVersion(const std::string& value) { FProductVersion = value; }
  const std::string& Comments() const { return FComments; }
  void SetComments(const std::string& value) { FComments = value; }
  const std::string& ExecutableFile() const { return FExecutableFile; }
  // Stores the path and re-reads the version record, even for the same path.
  void SetExecutableFile(const std::string& value);
  const std::string& CountryCode() const { return FCountryCode; }
  void SetCountryCode(const std::string& value) { FCountryCode = value; }
  const std::string& FindVal() const { return FFindVal; }

 private:
  // ComputeFolders without the catch, so that Refresh sees failures.
  void AssignFolders();
  // The name of each version string in the record and its field, in the
  // order they are read.
  std::array<std::pair<const char*, std::string*>, 10> VersionStrings();

  TExecutablePathFunc FExecutablePath;
  TPathStyle FStyle;

  std::string FCurr;
  std::string FData;
  std::string FImages;
  std::string FPrev;
  std::string FUser1;
  std::string FUser2;
  std::string FCompanyName;
  std::string FFileDescription;
  std::string FVersion;
  std::string FInternalName;
  std::string FLegalCopyright;
  std::string FLegalTradeMarks;
  std::string FOriginalFilename;
  std::string FProductName;
  std::string FProductVersion;
  std::string FComments;
  std::string FExecutableFile;
  std::string FCountryCode;
  std::string FFindVal;
};
