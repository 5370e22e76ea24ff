/*
 * Drives TProgpath's folder computation through a table of executable paths in three path styles:
 * Windows, Windows with Shift-JIS lead bytes, and Linux. Each row gives the expected Curr (the
 * executable's folder with its trailing delimiter), Data and Images (subfolders of Curr) and Prev
 * (the folder above Curr). The suite runs once per row and takes each test's name from the row's
 * Name field.
 */
#include <gtest/gtest.h>

#include "progpath/FolderPath.h"
#include "progpath/Progpath.h"

namespace {

// Shift-JIS: these bytes start a two-byte character whose second byte may be
// a backslash.
bool ShiftJisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A style holds the characters that end a folder part, the delimiter appended to folders it
// builds, and an optional lead-byte test; here the colon also ends a folder part, so "D:prog.exe"
// gives Curr "D:" and Data "D:data\".
const TPathStyle Windows{"\\:", '\\'};
const TPathStyle WindowsShiftJis{"\\:", '\\', ShiftJisLeadByte};
const TPathStyle Linux{"/", '/'};

struct TFolderCase {
  const char* Name;
  const TPathStyle* Style;
  std::string Executable, Curr, Data, Images, Prev;
};

// When no parent is found, as at a drive root, an empty path or a bare file name, Prev is the
// delimiter alone; Linux root likewise gives "/". An empty Curr makes Data and Images relative,
// such as "data\".
const TFolderCase FolderCases[] = {
    {"WindowsFolder", &Windows, "D:\\Work\\Sheet\\prog.exe",
     "D:\\Work\\Sheet\\", "D:\\Work\\Sheet\\data\\",
     "D:\\Work\\Sheet\\images\\", "D:\\Work\\"},
    {"OneBelowDriveRoot", &Windows, "D:\\Work\\prog.exe", "D:\\Work\\",
     "D:\\Work\\data\\", "D:\\Work\\images\\", "D:\\"},
    {"DriveRoot", &Windows, "D:\\prog.exe", "D:\\", "D:\\data\\",
     "D:\\images\\", "\\"},
    {"DriveWithoutFolder", &Windows, "D:prog.exe", "D:", "D:data\\",
     "D:images\\", "\\"},
    {"ShareRoot", &Windows, "\\\\server\\share\\prog.exe",
     "\\\\server\\share\\", "\\\\server\\share\\data\\",
     "\\\\server\\share\\images\\", "\\\\server\\"},
    {"ShareFolder", &Windows, "\\\\server\\share\\tools\\prog.exe",
     "\\\\server\\share\\tools\\", "\\\\server\\share\\tools\\data\\",
     "\\\\server\\share\\tools\\images\\", "\\\\server\\share\\"},
    {"EmptyPath", &Windows, "", "", "data\\", "images\\", "\\"},
    {"NoFolder", &Windows, "prog.exe", "", "data\\", "images\\", "\\"},
    // "\x95\\" is one character: its backslash does not end a folder.
    {"TrailByteIsNoDelimiter", &WindowsShiftJis, "D:\\Work\\\x95\\prog.exe",
     "D:\\Work\\", "D:\\Work\\data\\", "D:\\Work\\images\\", "D:\\"},
    {"SingleByteCodePageCutsAtThatByte", &Windows, "D:\\Work\\\x95\\prog.exe",
     "D:\\Work\\\x95\\", "D:\\Work\\\x95\\data\\", "D:\\Work\\\x95\\images\\",
     "D:\\Work\\"},
    // The parent scan compares single bytes, trail bytes included.
    {"ParentScanHasNoTrailByteRule", &WindowsShiftJis, "D:\\\x95\\\\prog.exe",
     "D:\\\x95\\\\", "D:\\\x95\\\\data\\", "D:\\\x95\\\\images\\",
     "D:\\\x95\\"},
    {"LinuxFolder", &Linux, "/opt/kelvane/bin/kelvane", "/opt/kelvane/bin/",
     "/opt/kelvane/bin/data/", "/opt/kelvane/bin/images/", "/opt/kelvane/"},
    {"LinuxOneBelowRoot", &Linux, "/opt/kelvane", "/opt/", "/opt/data/",
     "/opt/images/", "/"},
    {"LinuxRoot", &Linux, "/kelvane", "/", "/data/", "/images/", "/"},
    {"LinuxBackslashIsAName", &Linux, "/home/a\\b/kelvane", "/home/a\\b/",
     "/home/a\\b/data/", "/home/a\\b/images/", "/home/"},
    {"LinuxEmptyPath", &Linux, "", "", "data/", "images/", "/"},
};

// Lets gtest print a failing case by its Name instead of its raw bytes.
void PrintTo(const TFolderCase& c, std::ostream* os) { *os << c.Name; }

class FolderTest : public testing::TestWithParam<TFolderCase> {};

TEST_P(FolderTest, FoldersOfTheRunningExecutable) {
  const TFolderCase& c = GetParam();
  TProgpath progpath(
      nullptr, [&] { return c.Executable; }, *c.Style);
  EXPECT_EQ(c.Curr, progpath.Curr());
  EXPECT_EQ(c.Data, progpath.Data());
  EXPECT_EQ(c.Images, progpath.Images());
  EXPECT_EQ(c.Prev, progpath.Prev());
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderTest, testing::ValuesIn(FolderCases),
                         [](const auto& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
