// Loading and saving through a file system that misbehaves on purpose: what
// the system may do to any read or write (move fewer bytes, be interrupted)
// must not change a byte, and what it may fail (an I/O error, a full disk, a
// flush or a rename) must leave the grid and the old file as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "grid/FileText.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/platform/FaultyFileSystem.h"

namespace {

// Lines of several cells, `size` bytes or a little more.
std::string GridTextOf(size_t size) {
  std::string text;
  for (int row = 0; text.size() < size; ++row)
    text += "r" + std::to_string(row) + "\tcell\t" + std::to_string(row * 7) +
            "\r\n";
  return text;
}

class FileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Grid.SetFileSystem(&Faults);
    Grid.SetColCount(2);
    Grid.SetRowCount(2);
    Fill(Grid, {{"old", "grid"}, {"kept", "whole"}});
  }
  // Saves, expecting the error that the case names.
  void SaveFails(bool createError) {
    std::string path = Folder.Path("out.txt");
    if (createError) {
      EXPECT_THROW(Grid.SaveCellsToFile(path), EFCreateError);
      return;
    }
    try {
      Grid.SaveCellsToFile(path);
      ADD_FAILURE() << "the save reported success";
    } catch (const EWriteError& e) {
      EXPECT_STREQ("Stream write error", e.what());
    }
  }
  // Gives the file at `path` a second name, "second.txt".
  void SecondName(const std::string& path) {
    std::filesystem::create_hard_link(FsPath(path),
                                      FsPath(Folder.Path("second.txt")));
  }
  TTempFolder Folder;
  TFaultyFileSystem Faults;
  TCellGrid Grid;
  const std::string Saved = "old\tgrid\t\r\nkept\twhole\t\r\n";
};

struct TReadCase {
  const char* Name;
  size_t Size;  // past 32 MB a file is read in two halves at once
  std::function<void(TFaultyFileSystem&)> Inject;
};

class ReadThroughFaults : public FileFaultTest,
                          public ::testing::WithParamInterface<TReadCase> {};

TEST_P(ReadThroughFaults, EveryByteArrives) {
  std::string text = GridTextOf(GetParam().Size);
  WriteFile(Folder.Path("in.txt"), text);
  GetParam().Inject(Faults);
  TTextBuffer read = ReadFileText(Folder.Path("in.txt"), nullptr, Faults);
  ASSERT_EQ(text.size(), read.Size);
  EXPECT_TRUE(read.View() == text);
}

INSTANTIATE_TEST_SUITE_P(
    FileFault, ReadThroughFaults,
    ::testing::Values(
        TReadCase{"ShortReads", 1000,
                  [](TFaultyFileSystem& f) { f.MaxBytesPerCall = 7; }},
        TReadCase{"Interrupted", 1000,
                  [](TFaultyFileSystem& f) { f.InterruptEveryCall = true; }},
        TReadCase{"ShortReadsInTwoHalves", 40u << 20,
                  [](TFaultyFileSystem& f) { f.MaxBytesPerCall = 3u << 20; }},
        TReadCase{"InterruptedInTwoHalves", 40u << 20,
                  [](TFaultyFileSystem& f) { f.InterruptEveryCall = true; }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileFaultTest, AnIoErrorInTheMiddleOfAReadLeavesTheGridAsItWas) {
  for (size_t size : {size_t(1000), size_t(40) << 20}) {
    std::string text = GridTextOf(size);
    WriteFile(Folder.Path("in.txt"), text);
    Faults.ReadErrorAt = text.size() / 2 + 3;
    Faults.MaxBytesPerCall = 100;  // so that a read stops at the fault
    try {
      Grid.LoadCellsFromFile(Folder.Path("in.txt"));
      ADD_FAILURE() << "a failed read loaded " << size << " bytes";
    } catch (const EFOpenError& e) {
      EXPECT_EQ("Cannot open file " + Folder.Path("in.txt"), e.what());
    }
    EXPECT_EQ(2, Grid.ColCount());
    EXPECT_EQ(2, Grid.RowCount());
    EXPECT_EQ("whole", Grid.Cells(1, 1));
  }
}

// Also in place (a file with a second name), where the old bytes are copied
// through the same reads and writes first.
TEST_F(FileFaultTest, ShortAndInterruptedWritesSaveEveryByte) {
  Faults.MaxBytesPerCall = 3;
  Faults.InterruptEveryCall = true;
  const std::string path = Folder.Path("out.txt");
  Grid.SaveCellsToFile(path);
  EXPECT_EQ(Saved, ReadFile(path));
  EXPECT_GT(Faults.Interruptions, 0);

  WriteFile(path, "an old text that is longer than the grid's\r\n");
  SecondName(path);
  Grid.SaveCellsToFile(path);
  EXPECT_EQ(Saved, ReadFile(path));
  EXPECT_EQ(Saved, ReadFile(Folder.Path("second.txt")));
  EXPECT_EQ((std::vector<std::string>{"out.txt", "second.txt"}),
            Folder.Names());
}

// Where the file system takes no name longer than the target's own, the
// save falls back to a shorter temporary name; a leftover under that name, as
// a killed save leaves it, goes with the next save.
TEST_F(FileFaultTest, ShortTemporaryNamesWhereLongOnesDoNotFit) {
  const std::string name = std::string(96, 'n') + ".txt";
  const std::string path = Folder.Path(name);
  WriteFile(path, "the old file\r\n");
  Faults.MaxNameLength = name.size();
  Grid.SaveCellsToFile(path);
  EXPECT_EQ(Saved, ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{name}, Folder.Names());

  const std::string leftover = Faults.LastTemporaryPath;
  ASSERT_FALSE(leftover.empty());
  EXPECT_LE(FsPath(leftover).filename().u8string().size(),
            Faults.MaxNameLength);
  WriteFile(leftover, "a killed save's text");
  Grid.SaveCellsToFile(path);
  EXPECT_EQ(Saved, ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{name}, Folder.Names());
}

struct TSaveCase {
  const char* Name;
  std::function<void(TFaultyFileSystem&)> Inject;
  bool CreateError;  // fails before anything is written: "cannot create"
};

void PrintTo(const TSaveCase& c, std::ostream* os) { *os << c.Name; }

class SaveThroughFaults : public FileFaultTest,
                          public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveThroughFaults, LeaveTheOldFileAndNoTemporaryFile) {
  WriteFile(Folder.Path("out.txt"), "the old file\r\n");
  GetParam().Inject(Faults);
  SaveFails(GetParam().CreateError);
  EXPECT_EQ("the old file\r\n", ReadFile(Folder.Path("out.txt")));
  EXPECT_EQ(std::vector<std::string>{"out.txt"}, Folder.Names());
}

INSTANTIATE_TEST_SUITE_P(
    FileFault, SaveThroughFaults,
    ::testing::Values(
        TSaveCase{"DiskFullMidway",
                  [](TFaultyFileSystem& f) { f.DiskSpace = 10; }, false},
        TSaveCase{"DiskFullAtOnce",
                  [](TFaultyFileSystem& f) { f.DiskSpace = 0; }, false},
        TSaveCase{"FlushFails",
                  [](TFaultyFileSystem& f) { f.FlushError = EIO; }, false},
        TSaveCase{"CloseFails",
                  [](TFaultyFileSystem& f) { f.CloseError = EIO; }, false},
        TSaveCase{"RenameFails",
                  [](TFaultyFileSystem& f) { f.RenameError = EXDEV; }, false},
        TSaveCase{"NoTemporaryFile",
                  [](TFaultyFileSystem& f) { f.CreateError = ENOSPC; }, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The save in place (the file has a second name, which a rename would cut
// off) under faults at every step: making the copy of the old bytes, writing
// in place, cutting and flushing the target. Whatever fails, the target holds
// its old bytes again under both names, and no file of the save stays.
class SaveInPlaceThroughFaults
    : public FileFaultTest,
      public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveInPlaceThroughFaults, PutTheOldBytesBack) {
  const std::string old = "an old text that is longer than the grid's\r\n";
  const std::string path = Folder.Path("out.txt");
  WriteFile(path, old);
  SecondName(path);
  GetParam().Inject(Faults);
  SaveFails(GetParam().CreateError);
  EXPECT_EQ(old, ReadFile(path));
  EXPECT_EQ(old, ReadFile(Folder.Path("second.txt")));
  EXPECT_EQ((std::vector<std::string>{"out.txt", "second.txt"}),
            Folder.Names());
}

INSTANTIATE_TEST_SUITE_P(
    FileFault, SaveInPlaceThroughFaults,
    ::testing::Values(
        TSaveCase{"CannotOpenInPlace",
                  [](TFaultyFileSystem& f) { f.OpenInPlaceError = EACCES; },
                  true},
        TSaveCase{"DiskFullWhileCopying",
                  [](TFaultyFileSystem& f) { f.DiskSpace = 10; }, false},
        TSaveCase{"CopyFlushFails",
                  [](TFaultyFileSystem& f) { f.FlushError = EIO; }, false},
        TSaveCase{"CopyCloseFails",
                  [](TFaultyFileSystem& f) { f.CloseError = EIO; }, false},
        TSaveCase{"CopyRenameFails",
                  [](TFaultyFileSystem& f) { f.RenameError = EXDEV; }, false},
        TSaveCase{"DiskFullInPlaceAtOnce",
                  [](TFaultyFileSystem& f) { f.InPlaceSpace = 0; }, false},
        TSaveCase{"DiskFullInPlaceMidway",
                  [](TFaultyFileSystem& f) { f.InPlaceSpace = 10; }, false},
        TSaveCase{"CutFails",
                  [](TFaultyFileSystem& f) { f.TruncateError = EIO; }, false},
        TSaveCase{"InPlaceFlushFails",
                  [](TFaultyFileSystem& f) { f.InPlaceFlushError = EIO; },
                  false},
        TSaveCase{"InPlaceCloseFails",
                  [](TFaultyFileSystem& f) { f.InPlaceCloseError = EIO; },
                  false}),
    [](const auto& info) { return std::string(info.param.Name); });

// When even putting the old bytes back fails, the copy beside the target
// keeps them, whole: nothing is lost.
TEST_F(FileFaultTest, WhenTheOldBytesCannotGoBackTheCopyKeepsThem) {
  const std::string old = "an old text that is longer than the grid's\r\n";
  const std::string path = Folder.Path("out.txt");
  WriteFile(path, old);
  SecondName(path);
  Faults.InPlaceSpace = 10;
  Faults.FaultyInPlaceOpens = 2;
  SaveFails(false);
  std::vector<std::string> names = Folder.Names();
  ASSERT_EQ(3u, names.size());
  EXPECT_EQ(0u, names[0].rfind(".out.txt.kelvane-old-", 0)) << names[0];
  EXPECT_EQ(old, ReadFile(Folder.Path(names[0])));
}

#ifndef _WIN32
// A user who may not give a file away may still give it its group: the
// new file then keeps all that the old one had, and replaces it.
TEST_F(FileFaultTest, AGroupThatCanBeGivenAloneIsKeptByTheRename) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to give a group";
  const std::string path = Folder.Path("out.txt");
  WriteFile(path, "the old file\r\n");
  ASSERT_EQ(0, chown(path.c_str(), getuid(), 65532));
  struct stat before, after;
  ASSERT_EQ(0, stat(path.c_str(), &before));
  Faults.RefuseOwnerChange = true;
  Grid.SaveCellsToFile(path);
  ASSERT_EQ(0, stat(path.c_str(), &after));
  EXPECT_EQ(Saved, ReadFile(path));
  EXPECT_EQ(65532u, after.st_gid);
  EXPECT_NE(before.st_ino, after.st_ino) << "written in place";
}
#endif  // _WIN32: owners and groups are POSIX's

TEST_F(FileFaultTest, ASaveAfterAFailedOneWritesTheGrid) {
  Faults.RenameError = EXDEV;
  EXPECT_THROW(Grid.SaveCellsToFile(Folder.Path("out.txt")), EWriteError);
  Faults.RenameError = 0;
  Grid.SaveCellsToFile(Folder.Path("out.txt"));
  EXPECT_EQ(Saved, ReadFile(Folder.Path("out.txt")));
}

}  // namespace
