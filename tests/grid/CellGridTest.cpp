// The cell grid model: counts, fixed counts, cells, widths, current cell,
// and fitting widths to text.

#include <gtest/gtest.h>

#include "tests/grid/GridTestSupport.h"

namespace {

// A grid as the main window sets it up: 500 x 500, fixed first row and column.
class CellGridTest : public ::testing::Test {
 protected:
  // Sets the grid to 500 by 500 and then clears the recorded events, so each test sees only the
  // events its own calls cause; the fixed first row and column are left at their defaults of one.
  void SetUp() override {
    Grid.SetColCount(500);
    Grid.SetRowCount(500);
    Grid.SetDefaultRowHeight(18);
    Grid.ClearEvents();
  }
  // Records the events the grid raises, which tests read through Events in order or look for with
  // Saw.
  TRecordingGrid Grid;
};

// Checks a freshly built grid against fixed defaults: 5 by 5, one fixed column and row, width 64,
// height 24, the current cell just inside the headings, and no width list until a width is
// assigned.
TEST(CellGridDefaults, StartAsTheControlDoes) {
  TCellGrid grid;
  EXPECT_EQ(5, grid.ColCount());
  EXPECT_EQ(5, grid.RowCount());
  EXPECT_EQ(1, grid.FixedCols());
  EXPECT_EQ(1, grid.FixedRows());
  EXPECT_EQ(64, grid.DefaultColWidth());
  EXPECT_EQ(24, grid.DefaultRowHeight());
  EXPECT_EQ((TGridCoord{1, 1}), grid.Current());
  EXPECT_FALSE(grid.HasColWidthList());
}

// Assigned is the count to set; ExpectedCount and ExpectedFixed are the count and fixed count the
// grid must then report.
struct TCountCase {
  int32_t Assigned;
  int32_t ExpectedCount;
  int32_t ExpectedFixed;
};

class CountBelowOne : public CellGridTest,
                      public ::testing::WithParamInterface<TCountCase> {};

// A count below one becomes one, and the fixed count drops below the new count first. For example,
// assigning 0 gives count 1 and fixed 0, while assigning 2 keeps fixed 1. The current column must
// still lie inside the columns.
TEST_P(CountBelowOne, BecomesOneAndLowersTheFixedCountFirst) {
  TCountCase c = GetParam();
  Grid.SetColCount(c.Assigned);
  EXPECT_EQ(c.ExpectedCount, Grid.ColCount());
  EXPECT_EQ(c.ExpectedFixed, Grid.FixedCols());
  Grid.SetRowCount(c.Assigned);
  EXPECT_EQ(c.ExpectedCount, Grid.RowCount());
  EXPECT_EQ(c.ExpectedFixed, Grid.FixedRows());
  EXPECT_LE(Grid.Current().Col, Grid.ColCount() - 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountBelowOne,
                         ::testing::Values(TCountCase{0, 1, 0},
                                           TCountCase{-5, 1, 0},
                                           TCountCase{1, 1, 0},
                                           TCountCase{2, 2, 1}));

// Setting the count the grid already has must keep both the current cell and the anchor and raise
// no event at all.
TEST_F(CellGridTest, SameCountChangesNothing) {
  Grid.MoveCurrent(3, 4);
  Grid.MoveCurrent(6, 8, /*extend=*/true);
  Grid.ClearEvents();
  Grid.SetColCount(500);
  EXPECT_EQ((TGridCoord{6, 8}), Grid.Current());
  EXPECT_EQ((TGridCoord{3, 4}), Grid.Anchor());
  EXPECT_TRUE(Grid.Events.empty());
}

// Shrinking from (9, 7) to 3 columns clamps only the column, giving (2, 7). The anchor collapses
// onto the current cell, the editor is closed and the view scrolls to the current cell.
TEST_F(CellGridTest,
       ShrinkingKeepsTheCurrentCellInsideAndCollapsesTheSelection) {
  Grid.MoveCurrent(5, 3);
  Grid.MoveCurrent(9, 7, /*extend=*/true);
  Grid.ClearEvents();
  Grid.SetColCount(3);
  EXPECT_EQ((TGridCoord{2, 7}), Grid.Current());
  EXPECT_EQ(Grid.Current(), Grid.Anchor());
  EXPECT_TRUE(Grid.Saw("close-editor"));
  EXPECT_TRUE(Grid.Saw("scroll-to-current"));

  Grid.MoveCurrent(2, 2);
  Grid.MoveCurrent(1, 1, true);
  Grid.SetColCount(400);  // growing moves nothing, but still collapses
  EXPECT_EQ((TGridCoord{1, 1}), Grid.Current());
  EXPECT_EQ(Grid.Current(), Grid.Anchor());
}

// Cells past the counts keep their text, so it shows again once the count grows back; reading far
// beyond any text gives an empty string.
TEST_F(CellGridTest, TextOutsideTheCountsIsKeptAndShowsAgain) {
  Grid.SetColCount(10);
  Grid.SetCells(7, 2, "seven");
  Grid.SetColCount(3);
  EXPECT_EQ("seven", Grid.Cells(7, 2));
  EXPECT_EQ("", Grid.Cells(8, 2));
  EXPECT_EQ("", Grid.Cells(100000, 2000000));
  Grid.SetColCount(10);
  EXPECT_EQ("seven", Grid.Cells(7, 2));
}

// Reading along the diagonal and at INT32_MAX must not grow the cell memory. A far row can still
// be set and then emptied again.
TEST_F(CellGridTest, CellsFarOutsideTheCountsCostNoMemoryToRead) {
  size_t before = Grid.CellMemoryBytes();
  for (int32_t row = 0; row < 100000; row += 7)
    EXPECT_EQ("", Grid.Cells(row, row));
  EXPECT_EQ("", Grid.Cells(INT32_MAX, INT32_MAX));
  EXPECT_EQ(before, Grid.CellMemoryBytes());
  Grid.SetCells(3, 2000000000, "far");
  EXPECT_EQ("far", Grid.Cells(3, 2000000000));
  Grid.SetCells(3, 2000000000, "");
  EXPECT_EQ("", Grid.Cells(3, 2000000000));
}

// Each bad fixed count throws EInvalidGridOperation with its own message: -1 is out of range, and
// 500 equals the count. The fixed counts and the current cell must stay as they were after each
// failure.
TEST_F(CellGridTest, FixedCountErrorsLeaveTheGridUnchanged) {
  struct TCase {
    bool Cols;
    int32_t Value;
    const char* Message;
  } cases[] = {
      {true, -1, "Grid index out of range"},
      {true, 500, "Fixed column count must be less than column count"},
      {false, -1, "Grid index out of range"},
      {false, 500, "Fixed row count must be less than row count"},
  };
  Grid.MoveCurrent(4, 5);
  for (const TCase& c : cases) {
    try {
      c.Cols ? Grid.SetFixedCols(c.Value) : Grid.SetFixedRows(c.Value);
      ADD_FAILURE() << "no error for " << c.Value;
    } catch (const EInvalidGridOperation& e) {
      EXPECT_STREQ(c.Message, e.what());
    }
    EXPECT_EQ(1, Grid.FixedCols());
    EXPECT_EQ(1, Grid.FixedRows());
    EXPECT_EQ((TGridCoord{4, 5}), Grid.Current());
  }
}

// Setting a fixed count moves the current cell to the first cell outside the headings, here (0, 1)
// once no column is fixed, and collapses the selection. Closing the editor must be the first
// event.
TEST_F(CellGridTest, ChangingAFixedCountGoesBackToTheTopLeft) {
  Grid.MoveCurrent(5, 7);
  Grid.MoveCurrent(8, 9, true);
  Grid.ClearEvents();
  Grid.SetFixedCols(0);
  EXPECT_EQ((TGridCoord{0, 1}), Grid.Current());
  EXPECT_EQ(Grid.Current(), Grid.Anchor());
  ASSERT_GE(Grid.Events.size(), 2u);
  EXPECT_EQ("close-editor", Grid.Events[0]);
  EXPECT_TRUE(Grid.Saw("scroll-to-top-left"));
}

// Each accessor that takes an index rejects a negative one with EInvalidGridOperation.
TEST_F(CellGridTest, NegativeIndexesAreRejected) {
  EXPECT_THROW(Grid.Cells(-1, 0), EInvalidGridOperation);
  EXPECT_THROW(Grid.SetCells(0, -1, "x"), EInvalidGridOperation);
  EXPECT_THROW(Grid.ClearRow(-1), EInvalidGridOperation);
  EXPECT_THROW(Grid.ColWidths(-1), EInvalidGridOperation);
  EXPECT_THROW(Grid.FitColumnWidth(-1), EInvalidGridOperation);
}

// ClearRow empties row 1 even at column 9, past the five columns, and leaves the rows on either
// side alone. A row far beyond the count is no error.
TEST_F(CellGridTest, ClearRowEmptiesTheWholeRowOnly) {
  Grid.SetColCount(5);
  Fill(Grid, {{"a", "b"}, {"c", "d", "e"}, {"f"}});
  Grid.SetCells(9, 1, "beyond");
  Grid.ClearRow(1);
  for (int32_t col : {0, 1, 2, 9}) EXPECT_EQ("", Grid.Cells(col, 1));
  EXPECT_EQ("b", Grid.Cells(1, 0));
  EXPECT_EQ("f", Grid.Cells(0, 2));
  Grid.ClearRow(100000);  // beyond the counts is allowed
}

// The list is made by the first assigned width. Shrinking to 5 columns drops the width of column
// 8, so growing again reads 64 there, while column 3 keeps its 100. A width of 0 is accepted.
TEST_F(CellGridTest, WidthListIsMadeOnFirstAssignmentAndFollowsTheColumnCount) {
  Grid.SetColCount(10);
  EXPECT_EQ(64, Grid.ColWidths(3));
  Grid.SetColWidths(3, 100);
  EXPECT_TRUE(Grid.HasColWidthList());
  EXPECT_EQ(100, Grid.ColWidths(3));
  EXPECT_EQ(64, Grid.ColWidths(4));
  Grid.SetColWidths(8, 30);
  Grid.SetColCount(5);
  EXPECT_EQ(64, Grid.ColWidths(8));  // beyond the count reads the default
  Grid.SetColCount(12);
  EXPECT_EQ(64, Grid.ColWidths(8));  // a column that comes back starts afresh
  EXPECT_EQ(100, Grid.ColWidths(3));
  Grid.SetColWidths(2, 0);  // no lower limit
  EXPECT_EQ(0, Grid.ColWidths(2));
}

// Column 4 is one past the four columns, so the call throws, yet the width list has already been
// made, with the default width for every column.
TEST_F(CellGridTest, WidthBeyondTheColumnsIsAnErrorButMakesTheList) {
  Grid.SetColCount(4);
  try {
    Grid.SetColWidths(4, 10);
    FAIL();
  } catch (const EInvalidGridOperation& e) {
    EXPECT_STREQ("Grid index out of range", e.what());
  }
  EXPECT_TRUE(Grid.HasColWidthList());
  for (int32_t col = 0; col < 4; ++col) EXPECT_EQ(64, Grid.ColWidths(col));
}

// Moves are clamped to the area outside the headings and inside the counts. An extending move
// yields a normalised range, so anchor (3, 3) and current (5, 2) become {3, 2, 5, 3}. A move
// without extend collapses the selection onto the current cell.
TEST_F(CellGridTest, MovesStayOutsideTheHeadingsAndShiftExtends) {
  Grid.MoveCurrent(-5, 0);
  EXPECT_EQ((TGridCoord{1, 1}), Grid.Current());
  Grid.MoveCurrent(3, 3);
  Grid.MoveCurrent(5, 2, true);
  EXPECT_EQ((TCellRange{3, 2, 5, 3}), Grid.Selection());
  Grid.MoveCurrent(9999, 9999);
  EXPECT_EQ((TGridCoord{499, 499}), Grid.Current());
  EXPECT_EQ((TCellRange{499, 499, 499, 499}), Grid.Selection());
}

// Only columns 1 to 4 and rows 1 to 4 can take the current cell. A tab from the last column goes
// to column 1 of the next row, and from (4, 4) it wraps to (1, 1); backwards runs the same path in
// reverse.
TEST(CellGridTab, WrapsByRowsAndAroundTheGrid) {
  TCellGrid grid;  // 5 x 5, one fixed column and row
  struct TCase {
    TGridCoord From;
    bool Backwards;
    TGridCoord To;
  } cases[] = {
      {{2, 2}, false, {3, 2}}, {{4, 2}, false, {1, 3}}, {{4, 4}, false, {1, 1}},
      {{1, 1}, true, {4, 4}},  {{1, 3}, true, {4, 2}},  {{3, 3}, true, {2, 3}},
  };
  for (const TCase& c : cases) {
    grid.MoveCurrent(c.From.Col, c.From.Row);
    TGridCoord to = grid.TabTarget(c.Backwards);
    EXPECT_EQ(c.To, to) << c.From.Col << "," << c.From.Row
                        << (c.Backwards ? " back" : "");
  }
  // With 2 by 2 and one fixed column and row, (1, 1) is the only cell a tab can reach, so it stays
  // put.
  grid.SetColCount(2);
  grid.SetRowCount(2);
  grid.MoveCurrent(1, 1);
  EXPECT_EQ((TGridCoord{1, 1}), grid.TabTarget(false));
}

// --- Fitting ----------------------------------------------------------------

class FittingTest : public CellGridTest {
 protected:
  // The base SetUp runs first, then the fake measurer is attached so that extents and fitted
  // widths come from its character widths.
  void SetUp() override {
    CellGridTest::SetUp();
    Grid.SetTextMeasurer(&Measurer);
  }
  TFakeMeasurer Measurer;
};

// The fake measurer gives the body font 6 per character and 13 per line. CR, LF and CR LF each
// start a line, and "&" is measured as a character like any other. Text that is not empty gets 4
// added to each side, while empty text measures 0 by 0.
TEST_F(FittingTest, CellTextExtentMeasuresLinesAndAddsFour) {
  struct TCase {
    const char* Text;
    int32_t Width, Height;
  } cases[] = {
      {"", 0, 0},
      {" ", 6 + 4, 13 + 4},
      {"a\r\nbbb", 18 + 4, 26 + 4},
      {"a\rbb\ncccc", 24 + 4, 39 + 4},
      {"&File", 30 + 4, 13 + 4},
  };
  for (const TCase& c : cases) {
    Grid.SetCells(3, 3, c.Text);
    TTextExtent extent = Grid.CellTextExtent(3, 3);
    EXPECT_EQ(c.Width, extent.Width) << c.Text;
    EXPECT_EQ(c.Height, extent.Height) << c.Text;
  }
  Grid.SetCells(3, 0,
                "head");  // a heading cell is measured in the heading font
  EXPECT_EQ(28 + 4, Grid.CellTextExtent(3, 0).Width);
}

// Cells in row 0 or column 0 use the heading font at 7 per character. Text outside the four rows
// or four columns is ignored, which leaves column 2 with width 0. Only the widest line of a cell
// counts.
TEST_F(FittingTest, ColumnsFitTheirWidestTextAndEmptyColumnsVanish) {
  Grid.SetColCount(4);
  Grid.SetRowCount(4);
  Fill(Grid, {{"", "head", "", ""}, {"x", "ab", "", "a\r\nlonger"}});
  Grid.SetCells(2, 10, "outside the rows");
  Grid.SetCells(9, 1, "outside the columns");
  Grid.FitColumnWidths();
  EXPECT_EQ(7 + 4, Grid.ColWidths(0));      // "x" in the heading column
  EXPECT_EQ(4 * 7 + 4, Grid.ColWidths(1));  // "head" in the heading row
  EXPECT_EQ(0, Grid.ColWidths(2));
  EXPECT_EQ(6 * 6 + 4, Grid.ColWidths(3));
}

// Each column is first spoiled to width 1, so the single-column fit must rebuild exactly what the
// whole-grid fit gave. Column 6 lies past the count.
TEST_F(FittingTest, FitColumnWidthMatchesFitColumnWidths) {
  Grid.SetColCount(6);
  Grid.SetRowCount(6);
  Fill(Grid, {{"a", "bb"}, {"ccc", "", "d\ree"}, {"", "ffff"}});
  Grid.FitColumnWidths();
  std::vector<int32_t> together;
  for (int32_t col = 0; col < 6; ++col) together.push_back(Grid.ColWidths(col));
  for (int32_t col = 0; col < 6; ++col) {
    Grid.SetColWidths(col, 1);
    Grid.FitColumnWidth(col);
    EXPECT_EQ(together[col], Grid.ColWidths(col)) << col;
  }
  Grid.FitColumnWidth(6);  // beyond the columns: nothing, no error
}

// Every row ends with an empty fourth cell, so column 3 must fit to 0. The "beyond" text falls in
// column 5, past SetColCount(5), and must not count. Both fitting paths must agree on every
// column, including the edited cell and the bad bytes.
TEST(FittingLoadedText, GivesTheWidthsThatMeasuringEveryCellGives) {
  // Large enough to be fitted in two bands; ASCII, non-ASCII, headings,
  // an edited row and text beyond the columns.
  std::string text;
  for (int row = 0; row < 70000; ++row) {
    text += std::to_string(row * 7919 % 100003) + "\t";
    text += (row % 1000 == 0 ? "caf\xC3\xA9 cr\xC3\xA8me" : "ab&c") +
            std::string("\t");
    text += std::string(static_cast<size_t>(row % 37), 'W') + "\t\t";
    text += (row == 69999 ? "\xFF\xFE bad bytes" : "x") +
            std::string("\tbeyond\r\n");
  }
  TCellGrid grid;
  TTableMeasurer measurer;
  grid.SetTextMeasurer(&measurer);
  TMemoryStream stream(text);
  grid.ReadCellsFromStream(&stream, '\t', TCellRange::WholeGrid());
  grid.SetColCount(5);
  grid.SetCells(1, 12345,
                "an edited cell, longer than any other in its column");
  grid.FitColumnWidths();
  for (int32_t col = 0; col < 5; ++col) {
    int32_t together = grid.ColWidths(col);
    grid.FitColumnWidth(col);
    EXPECT_EQ(grid.ColWidths(col), together) << col;
    if (col != 3) {
      EXPECT_GT(together, 0) << col;
    }
  }
  EXPECT_EQ(0, grid.ColWidths(3));
}

}  // namespace
