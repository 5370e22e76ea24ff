// Loading and saving through a file system that misbehaves on purpose: what
// the system may do to any read or write (move fewer bytes, be interrupted)
// must not change a byte, and what it may fail (an I/O error, a full disk, a
// flush or a rename) must leave the grid and the old file as they were.

#include <gtest/gtest.h>

#include <functional>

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
  TTempFolder Folder;
  TFaultyFileSystem Faults;
  TCellGrid Grid;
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

TEST_F(FileFaultTest, ShortAndInterruptedWritesSaveEveryByte) {
  Faults.MaxBytesPerCall = 3;
  Faults.InterruptEveryCall = true;
  Grid.SaveCellsToFile(Folder.Path("out.txt"));
  EXPECT_EQ("old\tgrid\t\r\nkept\twhole\t\r\n",
            ReadFile(Folder.Path("out.txt")));
  EXPECT_GT(Faults.Interruptions, 0);
}

struct TSaveCase {
  const char* Name;
  std::function<void(TFaultyFileSystem&)> Inject;
  bool CreateError;  // fails before anything is written: "cannot create"
};

class SaveThroughFaults : public FileFaultTest,
                          public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(SaveThroughFaults, LeaveTheOldFileAndNoTemporaryFile) {
  WriteFile(Folder.Path("out.txt"), "the old file\r\n");
  GetParam().Inject(Faults);
  std::string path = Folder.Path("out.txt");
  if (GetParam().CreateError) {
    EXPECT_THROW(Grid.SaveCellsToFile(path), EFCreateError);
  } else {
    try {
      Grid.SaveCellsToFile(path);
      ADD_FAILURE() << "the save reported success";
    } catch (const EWriteError& e) {
      EXPECT_STREQ("Stream write error", e.what());
    }
  }
  EXPECT_EQ("the old file\r\n", ReadFile(path));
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

TEST_F(FileFaultTest, ASaveAfterAFailedOneWritesTheGrid) {
  Faults.RenameError = EXDEV;
  EXPECT_THROW(Grid.SaveCellsToFile(Folder.Path("out.txt")), EWriteError);
  Faults.RenameError = 0;
  Grid.SaveCellsToFile(Folder.Path("out.txt"));
  EXPECT_EQ("old\tgrid\t\r\nkept\twhole\t\r\n",
            ReadFile(Folder.Path("out.txt")));
}

}  // namespace
