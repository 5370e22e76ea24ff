// Grid text: the bytes the writer produces, the reader's line and cell rules,
// the two widening rules, and transfers through the clipboard.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/grid/GridTestSupport.h"

namespace {

using namespace std::string_literals;

// The writer returns a stream object; its bytes are copied out so that the result outlives it.
std::string Write(const TCellGrid& grid,
                  TCellRange range = TCellRange::WholeGrid()) {
  return std::string(grid.WriteCellsToStream('\t', range)->Bytes());
}

// Reads text into a grid of the given size with no fixed cells.
void Read(TCellGrid& grid, const std::string& text,
          TCellRange range = TCellRange::WholeGrid()) {
  TMemoryStream stream(text);
  grid.ReadCellsFromStream(&stream, '\t', range);
}

// The cells of the grid's counts, rows joined by '|' and cells by ','.
std::string Dump(const TCellGrid& grid) {
  // A 2 x 2 grid holding a, b in row 0 and c with an empty cell in row 1 dumps as "a,b|c,".
  std::string out;
  for (int32_t row = 0; row < grid.RowCount(); ++row) {
    if (row) out += '|';
    for (int32_t col = 0; col < grid.ColCount(); ++col) {
      if (col) out += ',';
      out += grid.Cells(col, row);
    }
  }
  return out;
}

TEST(GridTextWriter, WritesEveryCellWithATabAndEveryRowWithCrLf) {
  TCellGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(2);
  // Cells (1, 0), (0, 1) and (2, 1) stay empty, so the expected bytes show that an empty cell
  // still gets its tab.
  grid.SetCells(0, 0, "a");
  grid.SetCells(2, 0, "c");
  grid.SetCells(1, 1, "x");
  EXPECT_EQ("\x61\x09\x09\x63\x09\x0D\x0A\x09\x78\x09\x09\x0D\x0A"s,
            Write(grid));

  TCellGrid empty;
  empty.SetColCount(1);
  empty.SetRowCount(1);
  EXPECT_EQ("\x09\x0D\x0A"s, Write(empty));
}

// Ranges are Left, Top, Right, Bottom. With {1, 1, -1, -1}, Right and Bottom fall below Left and
// Top, so they widen to the last column and row (2, 2): rows 1 to 2 of columns 1 to 2. With {5, 0,
// 3, 0}, Right widens to 2, which is still left of 5, so row 0 gives only its line end.
TEST(GridTextWriter, WidensMissingBoundsToTheGridAndAppendsAtThePosition) {
  TCellGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(3);
  grid.SetCells(1, 1, "m");
  grid.SetCells(2, 2, "z");
  struct TCase {
    TCellRange Range;
    std::string Bytes;
  } cases[] = {
      {{1, 1, 1, 1}, "m\t\r\n"},        {{1, 1, -1, -1}, "m\t\t\r\n\tz\t\r\n"},
      {{2, 2, 0, 0}, "z\t\r\n"},         // inverted bounds reach the edges
      {{1, -7, 1, 1}, "\t\r\nm\t\r\n"},  // negative top becomes 0
      {{5, 0, 3, 0}, "\r\n"},            // right still left of left
      {{1, 1, 3, 1}, "m\t\t\t\r\n"},     // right beyond the count stays
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Bytes, Write(grid, c.Range));

  // The writer appends at the stream's position: seeking to 3, the end of "old", keeps those bytes
  // in front.
  TMemoryStream stream("old");
  stream.Seek(3);
  grid.WriteCellsToStream(stream, '\t', {1, 1, 1, 1});
  EXPECT_EQ("oldm\t\r\n", stream.Bytes());
}

struct TReadCase {
  const char* Name;
  std::string Text;
  std::string Cells;  // Dump() of a 3 x 3 grid afterwards
};

class GridTextReader : public ::testing::TestWithParam<TReadCase> {};

// Each case runs twice: into an empty grid (loaded as lines) and into a grid
// that already holds text (set cell by cell); both must agree.
TEST_P(GridTextReader, FollowsTheLineAndCellRules) {
  const TReadCase& c = GetParam();
  // The cell at (50, 50) lies beyond the 3 x 3 counts, so it never shows in the dump, yet it makes
  // the grid hold text before the read.
  for (bool prefilled : {false, true}) {
    TCellGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    if (prefilled) {
      grid.SetCells(50, 50, "elsewhere");
    }
    Read(grid, c.Text);
    EXPECT_EQ(c.Cells, Dump(grid)) << (prefilled ? "cell by cell" : "as lines");
  }
}

// In LfCrIsTwoLineEnds, LF ends row 0, CR ends an empty row 1, and b lands in row 2. In
// NulEndsTheText, everything after the NUL is dropped, including the line end and d.
INSTANTIATE_TEST_SUITE_P(
    Rules, GridTextReader,
    ::testing::Values(
        TReadCase{"TabSeparated", "a\tb\r\nc\td\r\n", "a,b,|c,d,|,,"},
        TReadCase{"TrailingTabAddsNoCell", "a\tb\t\r\n", "a,b,|,,|,,"},
        TReadCase{"DoubleTabGivesAnEmptyCell", "x\tx\tx\r\na\t\t\r\n",
                  "x,x,x|a,,|,,"},
        TReadCase{"CrAlone", "a\rb", "a,,|b,,|,,"},
        TReadCase{"LfAlone", "a\nb\n", "a,,|b,,|,,"},
        TReadCase{"LfCrIsTwoLineEnds", "a\n\rb", "a,,|,,|b,,"},
        TReadCase{"CrCrLfIsTwoLineEnds", "a\r\r\nb", "a,,|,,|b,,"},
        TReadCase{"NulEndsTheText", "a\tb\0c\r\nd"s, "a,b,|,,|,,"},
        TReadCase{"LastLineNeedsNoEnd", "a\r\nb\tc", "a,,|b,c,|,,"},
        TReadCase{"EmptyLineTakesItsRow", "\r\n\r\nz", ",,|,,|z,,"},
        TReadCase{"OneTabIsOneEmptyCell", "\t\r\nq", ",,|q,,|,,"},
        TReadCase{"EmptyText", "", ",,|,,|,,"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GridTextReaderCounts, GrowOneStepAtATimeAndNeverShrink) {
  TCellGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(2);
  // Four fields in the first line and four lines grow both counts from 2 to 4.
  Read(grid, "a\tb\tc\td\r\n1\r\n2\r\n3\r\n");
  EXPECT_EQ(4, grid.ColCount());
  EXPECT_EQ(4, grid.RowCount());
  // An empty text and a one-line text leave counts that are already larger as they are.
  Read(grid, "");
  EXPECT_EQ(4, grid.ColCount());
  Read(grid, "x");
  EXPECT_EQ(4, grid.RowCount());
  TCellGrid untouched;
  // A null stream raises nothing and leaves a default grid's column count at 5.
  untouched.ReadCellsFromStream(nullptr, '\t', TCellRange::WholeGrid());
  EXPECT_EQ(5, untouched.ColCount());
}

// The reader widens differently from the writer: an inverted or missing right or bottom means no
// limit rather than the grid's last column or row. With {1, 1, 0, 0}, all three lines land from
// (1, 1) downward. With {-3, -3, 0, 0}, the start becomes (0, 0) and the end stays (0, 0), so only
// a is read.
TEST(GridTextReaderRange, StopsAtTheRangeAndWidensMissingEndsToNoLimit) {
  struct TCase {
    TCellRange Range;
    std::string Cells;
  } cases[] = {
      {{1, 1, 1, 1}, ",,,|,a,,|,,,|,,,"},
      {{1, 1, 2, 1}, ",,,|,a,b,|,,,|,,,"},
      {{1, 1, 0, 0}, ",,,|,a,b,c|,d,e,f|,g,,"},  // inverted: no limit
      {{-3, -3, 0, 0}, "a,,,|,,,|,,,|,,,"},      // negative: from (0, 0)
      {{-1, -1, -1, -1}, "a,b,c,|d,e,f,|g,,,|,,,"},
  };
  for (const TCase& c : cases) {
    TCellGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(4);
    Read(grid, "a\tb\tc\r\nd\te\tf\r\ng", c.Range);
    EXPECT_EQ(c.Cells, Dump(grid));
  }
}

TEST(GridTextRoundTrip, GivesBackEveryCellAndNothingMore) {
  TCellGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(3);
  Fill(
      grid,
      {{"one", "", "two words", "\xC3\xA9t\xC3\xA9"}, {}, {"", "", "", "007"}});
  // Bytes that are not UTF-8 must pass through the writer and the reader unchanged.
  grid.SetCells(1, 1, "\xFF\xFE not UTF-8");
  std::string bytes = Write(grid);

  TCellGrid copy;
  copy.SetColCount(1);
  // The copy starts at 1 x 1 and must grow to the 4 x 3 of the original.
  copy.SetRowCount(1);
  Read(copy, bytes);
  EXPECT_EQ(4, copy.ColCount());
  EXPECT_EQ(3, copy.RowCount());
  EXPECT_EQ(Dump(grid), Dump(copy));
  EXPECT_EQ(bytes, Write(copy));
  // Editing row 0 makes the copy write that row from its cells rather than from the loaded line;
  // both paths must give the same bytes.
  copy.SetCells(2, 0, "edited");  // an edited row is written from its cells
  grid.SetCells(2, 0, "edited");
  EXPECT_EQ(Write(grid), Write(copy));
}

TEST(GridTextRoundTrip, TabsAndLineBreaksInACellSplitIt) {
  TCellGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(2);
  // The writer does not escape anything: the tab in "a\tb" splits it into two cells, and the CR LF
  // in "d\r\ne" starts a new row, so the copy grows to 3 x 3.
  Fill(grid, {{"a\tb", "c"}, {"d\r\ne", "f"}});
  TCellGrid copy;
  copy.SetColCount(2);
  copy.SetRowCount(2);
  Read(copy, Write(grid));
  EXPECT_EQ(3, copy.ColCount());
  EXPECT_EQ(3, copy.RowCount());
  EXPECT_EQ("a,b,c|d,,|e,f,", Dump(copy));
}

TEST(GridTextBytes, CountByteCountsInEveryPositionOfAWord) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += (i % 3 == 0 || i > 30) ? '\t' : static_cast<char>(0x80 + i);
  for (size_t from = 0; from < 9; ++from)
    for (size_t length = 0; from + length <= text.size(); ++length) {
      std::string_view part = std::string_view(text).substr(from, length);
      ASSERT_EQ(static_cast<size_t>(std::count(part.begin(), part.end(), '\t')),
                GridText::CountByte(part, '\t'))
          << from << "+" << length;
    }
  // Tabs beside NUL, 0xFF, 0x89 and 0x7F are counted, and only those: 3.
  EXPECT_EQ(3u, GridText::CountByte("\xFF\x09\x89\x09\x00\x09\x7F"s, '\t'));
}

TEST(GridTextBytes, CellSpanGivesTheCellsAsTheReaderCutsThem) {
  // Every span of every line, against the cells the reader cuts, written
  // back as they stand: each cell and its tab, the last one's tab missing
  // where the line ends in text.
  for (std::string line :
       {""s, "\t"s, "a"s, "a\tb"s, "a\tb\t"s, "\t\tc\t\t"s,
        "one cell longer than a word\tx\t\ty z"s, std::string(20, '\t')}) {
    std::vector<std::string_view> cells;
    GridText::TCellReader reader(line, '\t');
    for (std::string_view cell; reader.Next(cell);) cells.push_back(cell);
    // first and count each run one past the number of cells, so spans that start or end beyond the
    // line must clip to the cells that exist.
    for (size_t first = 0; first <= cells.size() + 1; ++first)
      for (size_t count = 0; count <= cells.size() + 1; ++count) {
        std::string expected;
        size_t held = 0;
        for (size_t k = first; k < first + count && k < cells.size(); ++k) {
          expected += std::string(cells[k]) + '\t';
          ++held;
        }
        GridText::TCellSpan span = GridText::CellSpan(line, '\t', first, count);
        std::string written(span.Bytes);
        // A span that is not Closed lacks the tab after its last cell; the tab is added here
        // before comparing.
        if (!span.Closed) written += '\t';
        ASSERT_EQ(expected, written) << line << " " << first << "+" << count;
        ASSERT_EQ(held, span.Cells) << line << " " << first << "+" << count;
        // HoldsText must be true exactly when some cell in the span has bytes besides its tab.
        ASSERT_EQ(expected.size() > held, span.HoldsText());
      }
  }
}

// --- Clipboard ----------------------------------------------------------

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Grid.SetColCount(6);
    Grid.SetRowCount(6);
    Grid.SetClipboard(&Clipboard);
  }
  // The second call, with true, extends the selection from the first cell to the second. The order
  // does not matter: Select(2, 2, 1, 1) covers columns 1 to 2 of rows 1 to 2.
  void Select(int32_t col, int32_t row, int32_t toCol, int32_t toRow) {
    Grid.MoveCurrent(col, row);
    Grid.MoveCurrent(toCol, toRow, true);
  }
  TCellGrid Grid;
  TFakeClipboard Clipboard;
};

TEST_F(ClipboardTest, CopyPutsGridTextAndANul) {
  Grid.SetCells(2, 2, "abc");
  Select(2, 2, 2, 2);
  Grid.CopySelection();
  // The copy ends with a NUL after the grid text.
  EXPECT_EQ("\x61\x62\x63\x09\x0D\x0A\x00"s, Clipboard.Block);
  Fill(Grid, {{}, {"", "1", "2"}});
  Select(2, 2, 1, 1);
  Grid.CopySelection();
  EXPECT_EQ("1\t2\t\r\n\tabc\t\r\n\0"s, Clipboard.Block);
  // Copying must close the clipboard again.
  EXPECT_FALSE(Clipboard.IsOpen);
}

TEST_F(ClipboardTest, ALargeSelectionReachesTheClipboardWhole) {
  // 32,769 bytes of grid text: a cell of 32,766 bytes, its tab, CR LF.
  std::string text(32766, 'q');
  Grid.SetCells(1, 1, text);
  Select(1, 1, 1, 1);
  Grid.CopySelection();
  ASSERT_TRUE(Clipboard.Block);
  // The count is 32,766 cell bytes, plus the tab, CR LF and the NUL: 32,770.
  EXPECT_EQ(32770u, Clipboard.Block->size());
  EXPECT_EQ(text + "\t\r\n" + '\0', *Clipboard.Block);
}

TEST_F(ClipboardTest, PasteFillsOnlyTheSelectionAndNeverGrows) {
  // The text is wider and taller than the selection, and the bytes after the NUL must never be
  // read.
  Clipboard.Block = "a\t\tb\tc\r\nd\te\r\nf\r\n\0ignored"s;
  Fill(Grid, {{}, {"", "x", "y", "z"}});
  Select(1, 1, 3, 1);
  Grid.PasteSelection();
  EXPECT_EQ("a", Grid.Cells(1, 1));
  EXPECT_EQ("",
            Grid.Cells(2, 1));  // the empty cell in the text empties its cell
  EXPECT_EQ("b", Grid.Cells(3, 1));
  // Only row 1 is selected, so the clipboard's second line, "d\te", must not reach row 2.
  EXPECT_EQ("", Grid.Cells(1, 2));

  Select(5, 5, 5, 5);
  // A one-cell selection at the grid's corner takes only a, and the counts stay at 6.
  Grid.PasteSelection();
  EXPECT_EQ("a", Grid.Cells(5, 5));
  EXPECT_EQ(6, Grid.ColCount());
  EXPECT_EQ(6, Grid.RowCount());
}

TEST_F(ClipboardTest, CutEmptiesTheSelectionOnceItsTextIsOnTheClipboard) {
  Fill(Grid, {{}, {"", "p", "q"}, {"", "r", "s"}});
  Select(1, 1, 2, 2);
  Grid.CutSelection();
  EXPECT_EQ("p\tq\t\r\nr\ts\t\r\n\0"s, Clipboard.Block);
  for (int32_t row : {1, 2})
    for (int32_t col : {1, 2}) EXPECT_EQ("", Grid.Cells(col, row));
}

TEST_F(ClipboardTest, NothingHappensWhenTheClipboardFailsOrHoldsNoText) {
  Fill(Grid, {{}, {"", "keep"}});
  Select(1, 1, 1, 1);

  Clipboard.CanOpen = false;
  // When the clipboard cannot open, Cut puts nothing and empties nothing.
  Grid.CutSelection();
  EXPECT_EQ("keep", Grid.Cells(1, 1));
  EXPECT_EQ(0, Clipboard.Puts);
  Grid.PasteSelection();
  EXPECT_EQ("keep", Grid.Cells(1, 1));

  Clipboard.CanOpen = true;
  // A clipboard with no text, with only a NUL, or with an empty block leaves the selection as it
  // was.
  for (std::optional<std::string> block :
       {std::optional<std::string>(), std::optional("\0"s),
        std::optional(""s)}) {
    Clipboard.Block = block;
    Grid.PasteSelection();
    EXPECT_EQ("keep", Grid.Cells(1, 1));
  }

  TCellGrid noClipboard;
  noClipboard.SetCells(1, 1, "keep");
  // A grid with no clipboard set ignores Cut.
  noClipboard.CutSelection();
  EXPECT_EQ("keep", noClipboard.Cells(1, 1));
}

}  // namespace
