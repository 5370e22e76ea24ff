// The Windows file system under the grid: UTF-8 names as Windows names, the
// refusals of Windows (read-only files, files that another program holds,
// devices) as the same errors as on POSIX, a replace that keeps what the old
// file was, and temporary files that nobody removes while a save writes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "grid/CellGrid.h"
#include "grid/GridErrors.h"
#include "platform/FilePath.h"
#include "platform/FileSystem.h"
#include "tests/grid/GridTestSupport.h"

// Last: its macros (CF_TEXT) would rename the grid's names.
#include <windows.h>

namespace {

namespace fs = std::filesystem;

const std::string Saved = "a\tb\t\r\n";

// A file held open by "another program": no sharing at all.
class THeldFile {
 public:
  explicit THeldFile(const std::string& path)
      : FHandle(CreateFileW(fs::u8path(path).c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~THeldFile() {
    if (Held()) CloseHandle(FHandle);
  }
  bool Held() const { return FHandle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE FHandle;
};

// Runs `action` on each of the paths, which must raise E with the message
// `what` and the path.
template <class E>
void ExpectEachRefused(const std::vector<std::string>& paths,
                       const std::string& what,
                       const std::function<void(const std::string&)>& action) {
  for (const std::string& path : paths) {
    try {
      action(path);
      ADD_FAILURE() << path << " went through";
    } catch (const E& e) {
      EXPECT_EQ(what + " " + path, e.what());
    } catch (const std::exception& e) {
      ADD_FAILURE() << path << ": " << e.what();
    }
  }
}

DWORD AttributesOf(const std::string& path) {
  return GetFileAttributesW(fs::u8path(path).c_str());
}

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Grid.SetColCount(2);
    Grid.SetRowCount(1);
    Fill(Grid, {{"a", "b"}});
  }
  TTempFolder Folder;
  TCellGrid Grid;
};

TEST_F(WindowsFileSystemTest, Utf8NamesAreTheFilesWindowsNames) {
  const std::string name = "caf\xC3\xA9 \xE6\xBC\xA2.txt";  // "café 漢.txt"
  const std::string path = Folder.Path(name);
  Grid.SaveCellsToFile(path);
  // Windows itself lists the file under the UTF-16 name.
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileW(fs::u8path(Folder.Path("*.txt")).c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  FindClose(search);
  EXPECT_EQ(std::wstring(L"caf\u00E9 \u6F22.txt"), found.cFileName);

  TCellGrid loaded;
  loaded.LoadCellsFromFile(path);
  EXPECT_EQ("b", loaded.Cells(1, 0));
  EXPECT_EQ(std::vector<std::string>{name}, Folder.Names());
}

TEST_F(WindowsFileSystemTest, WhatCannotBeSavedIsCannotCreateAndStaysAsItWas) {
  const std::string readOnly = Folder.Path("read-only.txt");
  WriteFile(readOnly, "keep me");
  ASSERT_TRUE(SetFileAttributesW(fs::u8path(readOnly).c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  const std::string held = Folder.Path("held.txt");
  WriteFile(held, "keep me too");
  THeldFile holder(held);
  ASSERT_TRUE(holder.Held());
  fs::create_directory(fs::u8path(Folder.Path("folder")));

  ExpectEachRefused<EFCreateError>(
      {readOnly, held, Folder.Path("folder"),
       Folder.Path("no-such-folder\\new.txt"), "NUL", "bad\xFFname.txt"},
      "Cannot create file",
      [&](const std::string& path) { Grid.SaveCellsToFile(path); });
  EXPECT_EQ("keep me", ReadFile(readOnly));
  EXPECT_TRUE(AttributesOf(readOnly) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ((std::vector<std::string>{"folder", "held.txt", "read-only.txt"}),
            Folder.Names());
  SetFileAttributesW(fs::u8path(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFileSystemTest, WhatCannotBeReadIsCannotOpen) {
  const std::string held = Folder.Path("held.txt");
  WriteFile(held, "x\ty\t\r\n");
  THeldFile holder(held);
  ASSERT_TRUE(holder.Held());
  fs::create_directory(fs::u8path(Folder.Path("folder")));
  ExpectEachRefused<EFOpenError>(
      {held, Folder.Path("folder"), Folder.Path("missing.txt"), "NUL", "CON"},
      "Cannot open file",
      [&](const std::string& path) { Grid.LoadCellsFromFile(path); });
  EXPECT_EQ("b", Grid.Cells(1, 0));
}

// The new file takes the old one's place with the old one's attributes; no
// backup and no temporary file stays.
TEST_F(WindowsFileSystemTest, AReplacedFileKeepsItsAttributes) {
  const std::string path = Folder.Path("hidden.txt");
  WriteFile(path, "the old file, longer than the new one");
  ASSERT_TRUE(
      SetFileAttributesW(fs::u8path(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(AttributesOf(path) & FILE_ATTRIBUTE_HIDDEN);
  Grid.SaveCellsToFile(path);
  EXPECT_EQ(Saved, ReadFile(path));
  EXPECT_TRUE(AttributesOf(path) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(std::vector<std::string>{"hidden.txt"}, Folder.Names());

  const std::string fresh = Folder.Path("new.txt");
  Grid.SaveCellsToFile(fresh);
  EXPECT_EQ(Saved, ReadFile(fresh));
  EXPECT_FALSE(AttributesOf(fresh) & FILE_ATTRIBUTE_HIDDEN);
}

// A killed save leaves its temporary file; the next save removes it, but not
// the temporary file of a save that is still writing.
TEST_F(WindowsFileSystemTest, ASaveRemovesLeftoversButNotATemporaryInUse) {
  TFileSystem& system = TFileSystem::Default();
  const std::string leftover = Folder.Path(".out.txt.kelvane-Ab12Cd");
  WriteFile(leftover, "a killed save");
  std::string inUse;
  int error = 0;
  std::unique_ptr<TWritableFile> writing =
      system.CreateTemporary(Folder.Path(), ".out.txt.kelvane-", inUse, error);
  ASSERT_TRUE(writing) << error;
  EXPECT_EQ(EBUSY, system.RemoveUnlocked(inUse));

  Grid.SaveCellsToFile(Folder.Path("out.txt"));
  EXPECT_EQ((std::vector<std::string>{NameOfPath(inUse), "out.txt"}),
            Folder.Names());
  ASSERT_EQ(0, writing->Close());
  EXPECT_EQ(0, system.RemoveUnlocked(inUse));
  EXPECT_EQ(std::vector<std::string>{"out.txt"}, Folder.Names());
}

TEST_F(WindowsFileSystemTest, TheRunningExecutableIsAWindowsPath) {
  const std::string path = TFileSystem::Default().RunningExecutablePath();
  EXPECT_TRUE(IsAbsolutePath(path)) << path;
  EXPECT_EQ("platform_tests.exe", NameOfPath(path));
  TFileInfo info;
  ASSERT_EQ(0, TFileSystem::Default().Stat(path, true, info)) << path;
  EXPECT_EQ(TFileInfo::TKind::Regular, info.Kind);
}

}  // namespace
