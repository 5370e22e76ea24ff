// The grid at the limits of its 32-bit counts and widths: text that would go
// past them is refused with a clear error and changes nothing; text right at
// them is read whole. Each case is the smallest text that reaches its limit
// (a reader's range can start next to the last row or column; the counts
// cost nothing to set that high). Loading 2^31 lines, and cells of 4 GiB,
// are in the reliability tests.

#include <gtest/gtest.h>

#include <climits>

#include "tests/grid/GridTestSupport.h"

namespace {

constexpr int32_t Last = INT32_MAX - 1;  // the last row or column there is

const std::string TooManyLines = EGridLimitError::TooManyLines().what();
const std::string TooManyFields = EGridLimitError::TooManyFields().what();
const std::string CellTooWide = EGridLimitError::CellTooWide().what();
const std::string CellTooHigh = EGridLimitError::CellTooHigh().what();

// The message of the grid limit error that the action raised; "" for none.
template <class TAction>
std::string LimitErrorOf(TAction&& action) {
  try {
    action();
  } catch (const EGridLimitError& e) {
    return e.what();
  }
  return "";
}

struct TReadCase {
  const char* Name;
  int32_t Cols, Rows;  // the grid's counts before the read
  TCellRange Range;
  std::string Text;
  std::string Error;    // "" when the text fits
  TGridCoord LastCell;  // where the last cell of the text lands, if it fits
  int32_t ColsAfter, RowsAfter;
};

class ReadAtTheLimits : public ::testing::TestWithParam<TReadCase> {};

TEST_P(ReadAtTheLimits, RefusesWhatGoesPastAndReadsWhatFits) {
  const TReadCase& c = GetParam();
  TRecordingGrid grid;
  grid.SetColCount(c.Cols);
  grid.SetRowCount(c.Rows);
  grid.SetCells(0, 0, "kept");
  grid.SetCells(c.Range.Left, c.Range.Top, "old");
  grid.ClearEvents();
  TMemoryStream stream(c.Text);
  std::string error =
      LimitErrorOf([&] { grid.ReadCellsFromStream(&stream, '\t', c.Range); });
  EXPECT_EQ(c.Error, error);
  EXPECT_EQ(c.ColsAfter, grid.ColCount());
  EXPECT_EQ(c.RowsAfter, grid.RowCount());
  EXPECT_EQ("kept", grid.Cells(0, 0));
  if (!c.Error.empty()) {
    EXPECT_EQ("old", grid.Cells(c.Range.Left, c.Range.Top));
    EXPECT_TRUE(grid.Events.empty());
  } else {
    EXPECT_EQ("z", grid.Cells(c.LastCell.Col, c.LastCell.Row));
  }
}

INSTANTIATE_TEST_SUITE_P(
    GridLimits, ReadAtTheLimits,
    ::testing::Values(TReadCase{"LinesUpToTheLastRow",
                                5,
                                INT32_MAX,
                                {0, Last - 1, -1, -1},
                                "a\nz\n",
                                "",
                                {0, Last},
                                5,
                                INT32_MAX},
                      TReadCase{"OneLinePastTheLastRow",
                                5,
                                INT32_MAX,
                                {0, Last, -1, -1},
                                "a\nb",
                                TooManyLines,
                                {},
                                5,
                                INT32_MAX},
                      TReadCase{"AnEmptyLinePastTheLastRow",
                                5,
                                INT32_MAX,
                                {0, Last, -1, -1},
                                "a\r\n\r\n",
                                TooManyLines,
                                {},
                                5,
                                INT32_MAX},
                      TReadCase{"RowsGrowingOneByOneToThePast",
                                5,
                                Last,
                                {0, Last - 1, -1, -1},
                                "a\nb\nc",
                                TooManyLines,
                                {},
                                5,
                                Last},
                      TReadCase{"ABottomBeforeThePastStopsInTime",
                                5,
                                INT32_MAX,
                                {0, Last, -1, Last},
                                "z\nb\nc",
                                "",
                                {0, Last},
                                5,
                                INT32_MAX},
                      TReadCase{"FieldsUpToTheLastColumn",
                                INT32_MAX,
                                5,
                                {Last - 1, 0, -1, -1},
                                "a\tz",
                                "",
                                {Last, 0},
                                INT32_MAX,
                                5},
                      TReadCase{"OneFieldPastTheLastColumn",
                                INT32_MAX,
                                5,
                                {Last, 0, -1, -1},
                                "a\tb",
                                TooManyFields,
                                {},
                                INT32_MAX,
                                5},
                      TReadCase{"AnEmptyFieldPastTheLastColumn",
                                INT32_MAX,
                                5,
                                {Last, 1, -1, -1},
                                "a\t\t",
                                TooManyFields,
                                {},
                                INT32_MAX,
                                5},
                      TReadCase{"ColumnsGrowingOneByOneToThePast",
                                5,
                                5,
                                {Last - 1, 0, -1, -1},
                                "a\tb\tc",
                                TooManyFields,
                                {},
                                5,
                                5},
                      TReadCase{"APastFieldInALaterLine",
                                INT32_MAX,
                                5,
                                {Last, 0, -1, -1},
                                "a\nb\t\nc\td\ne",
                                TooManyFields,
                                {},
                                INT32_MAX,
                                5},
                      TReadCase{"ARightBeforeThePastStopsInTime",
                                INT32_MAX,
                                5,
                                {Last, 0, Last, -1},
                                "z\tb\tc",
                                "",
                                {Last, 0},
                                INT32_MAX,
                                5}),
    [](const auto& info) { return std::string(info.param.Name); });

// Lines of 16 MiB or more are kept as lines of the loaded text, not as
// millions of cells of their own: every cell reads as the line has it, far
// along the line too, and an edit keeps the rest of the row.
TEST(LongLines, ReadEveryCellAndKeepThemWhenEdited) {
  const int32_t cells = 2300000;
  std::string line;
  for (int32_t col = 0; col < cells; ++col) line += std::to_string(col) + "\t";
  line += "last";
  ASSERT_GT(line.size(), size_t(16) << 20);
  TCellGrid grid;
  grid.LoadCellsFromText(TTextBuffer::CopyOf("a\tb\r\n" + line + "\r\nc"));
  ASSERT_EQ(cells + 1, grid.ColCount());
  ASSERT_EQ(5, grid.RowCount());  // loading never lowers a count
  EXPECT_LT(grid.CellMemoryBytes(), line.size() + (size_t(1) << 20));
  auto expected = [&](int32_t col) {
    return col < cells ? std::to_string(col) : col == cells ? "last" : "";
  };
  for (int32_t col :
       {0, 1, 1023, 1024, 1025, 2047, 2048, 3000, cells - 1025, cells - 1024,
        cells - 1, cells, cells + 1, cells + 1024, INT32_MAX - 1})
    ASSERT_EQ(expected(col), grid.Cells(col, 1)) << col;
  // Saved straight from the loaded text, as the writer writes it.
  TTempFolder folder;
  grid.SaveCellsToFile(folder.Path("saved.txt"));
  const std::string saved = ReadFile(folder.Path("saved.txt"));
  EXPECT_TRUE(saved ==
              grid.WriteCellsToStream('\t', TCellRange::WholeGrid())->Bytes());
  EXPECT_EQ(0, saved.compare(saved.find("\r\n") + 2, line.size() + 3,
                             line + "\t\r\n"));

  grid.SetCells(1025, 1, "edited");
  for (int32_t col : {0, 1024, 1026, 3000, cells - 1, cells, cells + 1})
    ASSERT_EQ(expected(col), grid.Cells(col, 1)) << col;
  EXPECT_EQ("edited", grid.Cells(1025, 1));
  EXPECT_EQ("c", grid.Cells(0, 2));
}

// A measurer whose 'W' is 2^24 pixels wide, so that a cell of 128 of them
// is 2^31 pixels, one more than a width holds; a line is 2^28 pixels high.
class THugeMeasurer : public TTextMeasurer {
 public:
  THugeMeasurer() {
    for (int32_t& advance : FTable) advance = 64;
    FTable['W'] = 1 << 30;
  }
  int LineWidth(TCellFont, std::string_view line, TTextEncoding) override {
    int64_t sum = 0;
    for (unsigned char b : line) sum += b < 0x80 ? FTable[b] : FTable['W'];
    return static_cast<int>(std::min<int64_t>(PixelsOfAdvances(sum), INT_MAX));
  }
  int LineHeight(TCellFont) override { return 1 << 28; }
  const int32_t* AsciiAdvances(TCellFont) override { return FTable; }

 private:
  int32_t FTable[128];
};

// A width past what 32 bits hold is refused, never wrapped into a column
// that disappears: from the ASCII table and from the measurer, fitting all
// columns or one. Only fitting's widths count: a cell too high to measure
// is refused where its height is asked for.
TEST(WidthLimits, ACellTooWideIsRefused) {
  const int32_t W = 1 << 24;
  struct TCase {
    std::string Text;
    std::string Error;
    int32_t Width;  // when it fits, or what it stays at
  } cases[] = {
      {std::string(127, 'W') + "aaaa", "", 127 * W + 4 + 4},
      {std::string(128, 'W'), CellTooWide, 77},
      {std::string(127, 'W') + "\xC3\xA9", CellTooWide, 77},
      {std::string(120, 'W') + "\xC3\xA9\xC3\xA9", "", 124 * W + 4},
      {std::string(127, 'W') + "\r\n" + std::string(128, 'W'), CellTooWide, 77},
      {"a\nb\nc\nd\ne\nf\ng\nh", "", 1 + 4},
  };
  THugeMeasurer measurer;
  for (const TCase& c : cases) {
    for (bool oneColumn : {false, true}) {
      TCellGrid grid;
      grid.SetTextMeasurer(&measurer);
      // Loaded lines are fitted from the ASCII table; a text with line
      // breaks is a cell of an edited row, measured by the measurer.
      bool lines = c.Text.find('\n') != std::string::npos;
      grid.LoadCellsFromText(
          TTextBuffer::CopyOf("h\th\r\nx\t" + (lines ? "y" : c.Text)));
      if (lines) grid.SetCells(1, 1, c.Text);
      grid.SetColWidths(1, 77);
      std::string error = LimitErrorOf([&] {
        if (oneColumn)
          grid.FitColumnWidth(1);
        else
          grid.FitColumnWidths();
      });
      EXPECT_EQ(c.Error, error) << c.Text.size() << " " << oneColumn;
      EXPECT_EQ(c.Width, grid.ColWidths(1))
          << c.Text.size() << " " << oneColumn;
    }
  }
}

TEST(WidthLimits, ACellTooHighIsRefusedWhereItsHeightIsAsked) {
  THugeMeasurer measurer;
  TCellGrid grid;
  grid.SetTextMeasurer(&measurer);
  grid.SetCells(1, 1, "a\nb\nc\nd\ne\nf\ng");
  EXPECT_EQ(7 * (1 << 28) + 4, grid.CellTextExtent(1, 1).Height);
  grid.SetCells(1, 1, "a\nb\nc\nd\ne\nf\ng\nh");
  EXPECT_EQ(CellTooHigh, LimitErrorOf([&] { grid.CellTextExtent(1, 1); }));
}

}  // namespace
