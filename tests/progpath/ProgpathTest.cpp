/*
 * Tests TProgpath, which reads ten version strings and a translation code from an executable's
 * version record and derives Curr, Data, Images and Prev from the running executable's path.
 * Scripted path functions in POSIX style stand in for the running executable so that folder
 * results are fixed, while tests that construct TProgpath(nullptr) read the test executable
 * itself, which carries the program's own record. The cases cover reassigning the file, files
 * without a whole record, Refresh and its partial failures, and ClearVersionInfo.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "TestFiles.h"
#include "progpath/Progpath.h"
#include "progpath/VersionRecordBuilder.h"

namespace {

// The scripted paths are POSIX paths on every system.
const std::string Installed = "/opt/kelvane/bin/kelvane";
const TPathStyle Posix{"/", '/'};

// Answers the running executable's path from a script, one entry per call
// (the last one repeats); "throw" raises instead.
TProgpath::TExecutablePathFunc Script(std::vector<std::string> answers) {
  // Shared so that every copy of the returned function advances one count; the lambda is not
  // mutable and could not change a plain captured counter.
  auto calls = std::make_shared<size_t>(0);
  return [answers, calls] {
    // The index stops at the last answer: with {A, B} the first, second and third calls get A, B
    // and B.
    const std::string& answer =
        answers[std::min((*calls)++, answers.size() - 1)];
    if (answer == "throw") throw std::runtime_error("no path");
    return answer;
  };
}

// The ten version strings, in property order.
std::vector<std::string> Strings(const TProgpath& p) {
  return {p.CompanyName(),      p.FileDescription(), p.Version(),
          p.InternalName(),     p.LegalCopyright(),  p.LegalTradeMarks(),
          p.OriginalFilename(), p.ProductName(),     p.ProductVersion(),
          p.Comments()};
}

// Ten empty strings, what Strings gives once no record has been read.
const std::vector<std::string> NoStrings(10);
// The test executable's own record fills only the file version and the product version.
const std::vector<std::string> OwnStrings = {"", "", "1.0.1.0", "",        "",
                                             "", "", "",        "1.0.0.0", ""};

// Whether two paths name the same file: the build names the test program by
// its POSIX path, which Windows under wine gives as a path on a drive.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::u8path(a),
                                     std::filesystem::u8path(b), error);
}

TEST(ProgpathTest, StartsWithTheRunningExecutablesRecord) {
  TProgpath progpath(nullptr);
  const std::string executable = progpath.ExecutableFile();
  EXPECT_TRUE(SameFile(KELVANE_TEST_EXECUTABLE, executable)) << executable;
  // Folders as this system writes them: "C:\...\" on Windows.
  const char delimiter = NativePathStyle().Delimiter;
  ASSERT_NE(std::string::npos, executable.rfind(delimiter)) << executable;
  EXPECT_EQ(executable.substr(0, executable.rfind(delimiter) + 1),
            progpath.Curr());
  EXPECT_EQ(progpath.Curr() + "data" + delimiter, progpath.Data());
  EXPECT_EQ(OwnStrings, Strings(progpath));
  EXPECT_EQ("040904E4", progpath.CountryCode());
  EXPECT_EQ("", progpath.User1());
  EXPECT_EQ("", progpath.User2());
  EXPECT_EQ("", progpath.FindVal());
}

class ProgpathFixtureTest : public testing::TestWithParam<std::string> {};

TEST_P(ProgpathFixtureTest, ReadsTheBlockOfTheFirstTranslation) {
  // The script fixes the folders at Installed, while SetExecutableFile points only the version
  // record at the fixture, so Curr and Prev still come from Installed.
  TProgpath progpath(nullptr, Script({Installed}), Posix);
  progpath.SetExecutableFile(FixturePath("version", GetParam()));
  // "LegalTrademarks" in the record answers the query for "LegalTradeMarks";
  // "Comments" is missing; the other block and translation are not read.
  const std::vector<std::string> expected = {"Kelvane Testhaus",
                                             "Gr\xC3\xBC\xC3\x9F"
                                             "e",
                                             "2.3.4.5",
                                             "fixture",
                                             "(c) nobody",
                                             "Kelvane TM",
                                             "version.dll",
                                             "Fixture",
                                             "6.7.8.9",
                                             ""};
  EXPECT_EQ(expected, Strings(progpath));
  EXPECT_EQ("040704B0", progpath.CountryCode());
  EXPECT_EQ("/opt/kelvane/bin/", progpath.Curr());
  EXPECT_EQ("/opt/kelvane/", progpath.Prev());
}

INSTANTIATE_TEST_SUITE_P(Arch, ProgpathFixtureTest,
                         testing::Values("i686", "x86_64"));

TEST(ProgpathTest, AssigningTheSameFileReadsItAgain) {
  TProgpath progpath(nullptr);
  progpath.SetVersion("changed");
  progpath.SetCountryCode("changed");
  // Setting the same path is not skipped: the record is read again and overwrites both changed
  // values.
  progpath.SetExecutableFile(progpath.ExecutableFile());
  EXPECT_EQ(OwnStrings, Strings(progpath));
  EXPECT_EQ("040904E4", progpath.CountryCode());
}

TEST(ProgpathTest, FileWithoutRecordEmptiesOnlyTheVersionStrings) {
  TProgpath progpath(nullptr, Script({Installed}), Posix);
  // Loaded first, so each file in the loop must clear strings that were really set.
  progpath.SetExecutableFile(FixturePath("version", "i686"));
  progpath.SetUser1("one");
  progpath.SetUser2("two");
  // A PE without a record, a missing file and an empty path each clear the strings and country
  // code, but the path is kept as given and the folders and user fields stay.
  for (const std::string& file :
       {FixturePath("norecord", "i686"), std::string("/no/such/file"),
        std::string()}) {
    progpath.SetExecutableFile(file);
    EXPECT_EQ(NoStrings, Strings(progpath)) << file;
    EXPECT_EQ("", progpath.CountryCode());
    EXPECT_EQ(file, progpath.ExecutableFile());
    EXPECT_EQ("/opt/kelvane/bin/", progpath.Curr());
    EXPECT_EQ("/opt/kelvane/bin/data/", progpath.Data());
    EXPECT_EQ("/opt/kelvane/bin/images/", progpath.Images());
    EXPECT_EQ("/opt/kelvane/", progpath.Prev());
    EXPECT_EQ("one", progpath.User1());
    EXPECT_EQ("two", progpath.User2());
  }
}

TEST(ProgpathTest, RecordWithoutWholeTranslationGivesNoStrings) {
  TVersionRecordBuilder builder;
  builder.AddString(u"040904E4", u"FileVersion", u"1.2.3.4");
  TBytes none = builder.Build();
  builder.AddTranslation(0x0409, 0x04E4);
  TBytes shortTranslation = builder.Build();
  // The first build has no Translation at all; the second gets 2 written into its Translation
  // node's second 16-bit field, so that node no longer holds a whole translation.
  Poke(shortTranslation, NodeOffset(shortTranslation, u"Translation") + 2, 2, 2);

  for (const TBytes& record : {none, shortTranslation}) {
    // Each record goes into a 64-bit ELF file's version section; the temporary folder is removed
    // at the end of each pass.
    TTempFile file(MakeElf(record, true).File);
    TProgpath progpath(nullptr, Script({Installed}), Posix);
    progpath.SetExecutableFile(file.Path());
    EXPECT_EQ(NoStrings, Strings(progpath));
    EXPECT_EQ("", progpath.CountryCode());
  }
}

TEST(ProgpathTest, RefreshReturnsToTheRunningExecutable) {
  TProgpath progpath(nullptr);
  std::string curr = progpath.Curr();
  progpath.SetExecutableFile(FixturePath("version", "i686"));
  // Overriding both folders lets the test see that Refresh recomputes them from the running
  // executable.
  progpath.SetCurr("elsewhere");
  progpath.SetPrev("elsewhere");
  EXPECT_TRUE(progpath.Refresh());
  EXPECT_TRUE(SameFile(KELVANE_TEST_EXECUTABLE, progpath.ExecutableFile()));
  EXPECT_EQ(OwnStrings, Strings(progpath));
  EXPECT_EQ("040904E4", progpath.CountryCode());
  EXPECT_EQ(curr, progpath.Curr());
  EXPECT_NE("elsewhere", progpath.Prev());
}

TEST(ProgpathTest, RefreshStoppedByAnExceptionKeepsWhatItReached) {
  // Construction asks twice; Refresh then asks for the record's path, then
  // for the folders' path.
  TProgpath failsAtOnce(nullptr, Script({Installed, Installed, "throw"}),
                        Posix);
  // The third answer throws at the record step, so the path and folders stay those the constructor
  // computed from Installed.
  EXPECT_FALSE(failsAtOnce.Refresh());
  EXPECT_EQ(Installed, failsAtOnce.ExecutableFile());
  EXPECT_EQ("/opt/kelvane/bin/", failsAtOnce.Curr());

  TProgpath failsAtFolders(
      nullptr, Script({Installed, Installed, "/srv/new/kelvane", "throw"}),
      Posix);
  EXPECT_FALSE(failsAtFolders.Refresh());
  EXPECT_EQ("/srv/new/kelvane",
            failsAtFolders.ExecutableFile());  // the record comes first
  // The folder step threw, so Curr and Prev keep their values from construction although the
  // record now belongs to the new path.
  EXPECT_EQ("/opt/kelvane/bin/", failsAtFolders.Curr());
  EXPECT_EQ("/opt/kelvane/", failsAtFolders.Prev());
}

TEST(ProgpathTest, ComputeFoldersDropsExceptionsButTheConstructorDoesNot) {
  // Construction's first call, for the record, succeeds; the second, for the folders, throws and
  // is dropped, which leaves Curr empty.
  TProgpath progpath(nullptr, Script({Installed, "throw"}), Posix);
  EXPECT_EQ("", progpath.Curr());
  progpath.SetCurr("kept");
  progpath.ComputeFolders();
  EXPECT_EQ("kept", progpath.Curr());

  // When the very first call throws, the exception leaves the constructor.
  EXPECT_THROW(TProgpath(nullptr, Script({"throw"}), Posix),
               std::runtime_error);
}

TEST(ProgpathTest, ClearVersionInfoLeavesTheRestAlone) {
  TProgpath progpath(nullptr);
  std::string executable = progpath.ExecutableFile(), curr = progpath.Curr();
  progpath.SetUser1("one");
  progpath.ClearVersionInfo();
  EXPECT_EQ(NoStrings, Strings(progpath));
  EXPECT_EQ("", progpath.CountryCode());
  EXPECT_EQ(executable, progpath.ExecutableFile());
  EXPECT_EQ(curr, progpath.Curr());
  EXPECT_EQ("one", progpath.User1());
}

}  // namespace
