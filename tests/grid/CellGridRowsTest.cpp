// Copies, pastes and cuts of many rows. The text of loaded lines is written
// from the lines themselves, and large pastes and cuts write their rows
// again as lines of a text of their own: each is checked against the same
// cells read, set or written one by one.

#include <gtest/gtest.h>

#include "tests/grid/GridTestSupport.h"

namespace {

using namespace std::string_literals;

constexpr int32_t Cols = 7;
constexpr int32_t Rows = 1300;  // enough rows to be written again

// Lines of every shape a row of a loaded file can have, in turn.
std::string LoadedLine(int32_t row) {
  const std::string n = std::to_string(row);
  switch (row % 6) {
    case 0:
      return "r" + n + "\tb\tc\td\te\tf\tg\t";  // every cell closed
    case 1:
      return "x" + n + "\t\ty";  // short, the last cell without its tab
    case 2:
      return "";
    case 3:
      return "\t\t\t\ta cell longer than eight bytes " + n + "\t";
    case 4:
      return "a\tb\tc\td\te\tf\tg\th" + n + "\ti\t";  // beyond the columns
    default:
      return "q" + n;
  }
}

// Lines of every shape a pasted text can have, in turn.
std::string PastedLine(int32_t i) {
  const std::string n = std::to_string(i);
  switch (i % 7) {
    case 0:
      return "P" + n + "\tQ\tR\t";
    case 1:
      return "S" + n;
    case 2:
      return "";  // sets no cell
    case 3:
      return "\t";  // one empty cell
    case 4:
      return "1\t2\t3\t4\t5\t6\t7\t8\t9" + n;  // more cells than the range
    case 5:
      return "\t\tpasted text over eight bytes " + n;
    default:
      return "\t" + n + "\t";
  }
}

std::string PastedText(int32_t lines) {
  std::string text;
  for (int32_t i = 0; i < lines; ++i) text += PastedLine(i) + "\r\n";
  return text;
}

// A grid of loaded lines, some rows of it edited into cells of their own,
// a few of those holding a tab or a line break that no line can hold.
void Prepare(TCellGrid& grid) {
  std::string text;
  for (int32_t row = 0; row < Rows; ++row) text += LoadedLine(row) + "\r\n";
  grid.LoadCellsFromText(TTextBuffer::CopyOf(text));
  grid.SetColCount(Cols);
  grid.SetRowCount(Rows);
  for (int32_t row = 0; row < Rows; row += 7) grid.SetCells(0, row, "e\tdit");
  for (int32_t row = 3; row < Rows; row += 11)
    grid.SetCells(2, row, "two\r\nlines");
  for (int32_t row = 5; row < Rows; row += 13)
    grid.SetCells(5, row, "owned and longer than eight");
}

std::string Written(const TCellGrid& grid,
                    TCellRange range = TCellRange::WholeGrid()) {
  return std::string(grid.WriteCellsToStream('\t', range)->Bytes());
}

// Every cell of both grids, and some beyond the counts, is the same.
void ExpectSameCells(const TCellGrid& expected, const TCellGrid& actual) {
  ASSERT_EQ(expected.ColCount(), actual.ColCount());
  ASSERT_EQ(expected.RowCount(), actual.RowCount());
  for (int32_t row = 0; row < Rows + 2; ++row)
    for (int32_t col = 0; col < Cols + 4; ++col)
      ASSERT_EQ(expected.Cells(col, row), actual.Cells(col, row))
          << "at (" << col << ", " << row << ")";
}

class TRowsTest : public ::testing::TestWithParam<TCellRange> {
 protected:
  void SetUp() override {
    Prepare(Grid);
    Prepare(Expected);
    Grid.SetClipboard(&Clipboard);
    Select(GetParam());
  }
  void Select(TCellRange range) {
    Grid.SetFixedCols(range.Left > 0 ? 1 : 0);
    Grid.SetFixedRows(range.Top > 0 ? 1 : 0);
    Grid.MoveCurrent(range.Left, range.Top);
    Grid.MoveCurrent(range.Right, range.Bottom, true);
  }

  TCellGrid Grid, Expected;
  TFakeClipboard Clipboard;
};

TEST_P(TRowsTest, PasteSetsWhatReadingLineByLineSets) {
  const TCellRange range = GetParam();
  for (int32_t lines : {Rows, range.Bottom - range.Top - 40}) {
    SCOPED_TRACE(lines);
    Clipboard.Block = PastedText(lines) + '\0';
    Grid.PasteSelection();
    // Each line alone, over its own row of the range: set cell by cell.
    for (int32_t i = 0; i < lines && range.Top + i <= range.Bottom; ++i) {
      TCellRange row{range.Left, range.Top + i, range.Right, range.Top + i};
      Expected.ReadCellsFromText(PastedLine(i), '\t', row);
    }
    ExpectSameCells(Expected, Grid);
    EXPECT_EQ(Written(Expected), Written(Grid));
  }
  TTempFolder folder;
  Grid.SaveCellsToFile(folder.Path("saved.txt"));
  EXPECT_EQ(Written(Expected), ReadFile(folder.Path("saved.txt")));
}

TEST_P(TRowsTest, CutEmptiesWhatSettingCellByCellEmpties) {
  const TCellRange range = GetParam();
  const std::string text = TextOfCells(Expected, range);
  Grid.CutSelection();
  EXPECT_EQ(text + '\0', Clipboard.Block);
  for (int32_t row = range.Top; row <= range.Bottom; ++row)
    for (int32_t col = range.Left; col <= range.Right; ++col)
      Expected.SetCells(col, row, "");
  ExpectSameCells(Expected, Grid);
  EXPECT_EQ(Written(Expected), Written(Grid));
}

TEST_P(TRowsTest, CopyWritesTheCellsOfTheRange) {
  const TCellRange range = GetParam();
  Grid.CopySelection();
  EXPECT_EQ(TextOfCells(Grid, range) + '\0', Clipboard.Block);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, TRowsTest,
    ::testing::Values(TCellRange{1, 1, Cols - 1, Rows - 1},  // all but headings
                      TCellRange{0, 0, Cols - 1, Rows - 1},  // the whole grid
                      TCellRange{2, 5, 2, Rows - 100},       // one column
                      TCellRange{3, 0, 5, Rows - 1}));       // columns inside

TEST(LoadedLines, AnyRangeOfThemWritesTheirCells) {
  TCellGrid grid;
  Prepare(grid);
  for (int32_t left = 0; left < Cols + 2; ++left)
    for (int32_t right = left; right < Cols + 3; ++right) {
      TCellRange range{left, 0, right, 12};
      const std::string expected = TextOfCells(grid, range);
      ASSERT_EQ(expected, Written(grid, range)) << left << ".." << right;
      ASSERT_EQ(expected + '\0', grid.GridTextBlock('\t', range));
    }
}

TEST(LoadedLines, APasteOfTheirOwnTextKeepsOneTextOfTheRows) {
  // Select all but the headings, copy, paste it back, cut it: the grid
  // holds the rows' text once, never the old and the new side by side, and
  // no row becomes cells of its own.
  TCellGrid grid;
  std::string text;
  for (int32_t row = 0; row < 20000; ++row)
    text += "id" + std::to_string(row) + "\tsome\tcells\tof text\t\r\n";
  grid.LoadCellsFromText(TTextBuffer::CopyOf(text));
  const std::string loaded = Written(grid);
  const size_t loadedMemory = grid.CellMemoryBytes();
  TFakeClipboard clipboard;
  grid.SetClipboard(&clipboard);
  grid.MoveCurrent(1, 1);
  grid.MoveCurrent(grid.ColCount() - 1, grid.RowCount() - 1, true);

  grid.CopySelection();
  grid.PasteSelection();
  EXPECT_EQ(loaded, Written(grid));
  EXPECT_LE(grid.CellMemoryBytes(), loadedMemory + loadedMemory / 4);

  grid.CutSelection();
  EXPECT_EQ("id7", grid.Cells(0, 7));
  EXPECT_EQ("", grid.Cells(1, 7));
  EXPECT_LE(grid.CellMemoryBytes(), loadedMemory * 3 / 4);
}

TEST(LoadedLines, APasteFarRightOfShortRowsAddsNoTabForEachEmptyCell) {
  TCellGrid grid;
  std::string text, pasted;
  for (int32_t row = 0; row < Rows; ++row) {
    text += "a\tb\t\r\n";
    pasted += "x" + std::to_string(row) + "\ty\r\n";
  }
  grid.LoadCellsFromText(TTextBuffer::CopyOf(text));
  grid.SetColCount(1100);
  const size_t loadedMemory = grid.CellMemoryBytes();
  grid.ReadCellsFromText(pasted, '\t', {1000, 0, 1001, Rows - 1});
  EXPECT_EQ("b", grid.Cells(1, 9));
  EXPECT_EQ("", grid.Cells(2, 9));
  EXPECT_EQ("x9", grid.Cells(1000, 9));
  EXPECT_EQ("y", grid.Cells(1001, 9));
  EXPECT_LT(grid.CellMemoryBytes() - loadedMemory, size_t(Rows) * 200);
}

TEST(LoadedLines, AWideBandOfFewRowsIsWrittenAgainToo) {
  // Two long lines, selected but for their first cell, copied, pasted back
  // and cut: the rows stay lines as a band of many rows does, and the cut
  // leaves the first cells.
  TCellGrid grid, expected;
  std::string text;
  for (int32_t row = 0; row < 2; ++row) {
    text += "first" + std::to_string(row);
    for (int32_t col = 1; col < 100000; ++col) text += "\tc" + std::to_string(col);
    text += "\r\n";
  }
  grid.LoadCellsFromText(TTextBuffer::CopyOf(text));
  const std::string loaded = Written(grid);
  const size_t loadedMemory = grid.CellMemoryBytes();
  TFakeClipboard clipboard;
  grid.SetClipboard(&clipboard);
  grid.SetFixedRows(0);
  grid.MoveCurrent(1, 0);
  grid.MoveCurrent(grid.ColCount() - 1, 1, true);

  grid.CopySelection();
  grid.PasteSelection();
  EXPECT_EQ(loaded, Written(grid));
  EXPECT_LE(grid.CellMemoryBytes(), loadedMemory + loadedMemory / 4);

  grid.CutSelection();
  EXPECT_EQ("first1\t" + std::string(99999, '\t') + "\r\n",
            Written(grid, {0, 1, grid.ColCount() - 1, 1}));
  EXPECT_LE(grid.CellMemoryBytes(), loadedMemory / 4);
}

}  // namespace
