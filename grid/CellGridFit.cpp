// Fitting members of TCellGrid: measuring cell text and fitting every
// column to its widest text.
//
// Threads: a large grid is fitted in two bands of rows at once. The worker
// of the second band reads the store's rows, its own copy of the counts and
// of the measurer's ASCII tables (taken when the fit starts, so that a font
// change let through by a progress report cannot rebuild what it reads),
// and writes only its own TBandFit; it never calls the measurer, the view
// hooks or the progress. What only the measurer can measure (cells that
// are not ASCII, rows of their own cells) is left to the calling thread,
// after the join.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "grid/CellGrid.h"
#include "grid/Worker.h"

namespace {

// A file of this many rows is fitted in two bands of rows at once.
constexpr int32_t RowsForTwoBands = 65536;
// Rows between two reports of progress.
constexpr int32_t ProgressRows = 65536;

// The fitting rule: a text takes its extent plus a margin of 4 pixels, and
// a text that measures nothing takes no room at all. An extent that a 32-bit
// size cannot hold is refused.
int32_t WithMargin(int64_t extent, EGridLimitError (*tooLarge)() =
                                       EGridLimitError::CellTooWide) {
  int64_t withMargin = extent + 4;
  if (withMargin > INT32_MAX) throw tooLarge();
  return withMargin <= 4 ? 0 : static_cast<int32_t>(withMargin);
}

// A cell that only the measurer can measure, kept for the calling thread
// (the measurer is not shared between threads); 16 bytes, as a large file
// may hold millions of them. A text of 4 GiB or more keeps its length in
// its band's LongLengths.
class TDeferredCell {
 public:
  static constexpr uint32_t LongLength = UINT32_MAX;

  TDeferredCell(int32_t col, TCellFont font, const char* text, uint32_t length)
      : FText(text),
        FLength(length),
        FCol(col),
        FHeading(font == TCellFont::Heading) {}
  int32_t Col() const { return FCol; }
  TCellFont Font() const {
    return FHeading ? TCellFont::Heading : TCellFont::Grid;
  }
  const char* Text() const { return FText; }
  uint32_t Length() const { return FLength; }

 private:
  const char* FText;
  uint32_t FLength;
  int32_t FCol : 31;
  bool FHeading : 1;
};

// What one band of rows found: the widths of its ASCII cells, and what only
// the calling thread may measure.
struct TBandFit {
  std::vector<int32_t> Widths;
  std::vector<TDeferredCell> Deferred;
  std::vector<size_t> LongLengths;  // of deferred texts of 4 GiB or more
  std::vector<int32_t> OwnedRows;   // rows of their own cells

  void Defer(int32_t col, TCellFont font, std::string_view text) {
    bool isLong = text.size() >= TDeferredCell::LongLength;
    if (isLong) LongLengths.push_back(text.size());
    Deferred.emplace_back(col, font, text.data(),
                          isLong ? TDeferredCell::LongLength
                                 : static_cast<uint32_t>(text.size()));
  }
};

// The measurer's ASCII advances of both fonts, copied.
struct TAsciiTables {
  std::array<int32_t, 128> Grid, Heading;
};

std::optional<TAsciiTables> CopyAsciiTables(TTextMeasurer* measurer) {
  if (!measurer) return std::nullopt;
  TAsciiTables tables;
  for (auto [font, table] : {std::pair{TCellFont::Grid, &tables.Grid},
                             std::pair{TCellFont::Heading, &tables.Heading}}) {
    const int32_t* advances = measurer->AsciiAdvances(font);
    if (!advances) return std::nullopt;
    std::copy(advances, advances + table->size(), table->begin());
  }
  return tables;
}

// What a band reads of the grid's settings, fixed when the fit starts.
struct TFitShape {
  int32_t ColCount, FixedCols, FixedRows;
};

// A line of a loaded file holds no line break, so each of its cells is a
// single line: an ASCII cell measures as the sum of its bytes' advances;
// other cells go to measureOther(col, font, text).
template <class TMeasureOther>
void FitLine(std::string_view line, bool headingRow, const TFitShape& shape,
             const TAsciiTables& tables, std::vector<int32_t>& widths,
             TMeasureOther&& measureOther) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* end = p + line.size();
  for (int32_t col = 0; col < shape.ColCount; ++col) {
    bool heading = headingRow || col < shape.FixedCols;
    const int32_t* advances =
        heading ? tables.Heading.data() : tables.Grid.data();
    const unsigned char* start = p;
    int64_t sum = 0;
    bool ascii = true;
    for (; p < end && *p != '\t'; ++p) {
      if (*p < 0x80)
        sum += advances[*p];
      else
        ascii = false;
    }
    if (p > start) {
      if (ascii) {
        int32_t width = WithMargin(TTextMeasurer::PixelsOfAdvances(sum));
        int32_t& widest = widths[static_cast<size_t>(col)];
        if (width > widest) widest = width;
      } else {
        std::string_view text(reinterpret_cast<const char*>(start),
                              static_cast<size_t>(p - start));
        measureOther(col, heading ? TCellFont::Heading : TCellFont::Grid, text);
      }
    }
    if (p >= end) break;
    ++p;  // past the tab
  }
}

}  // namespace

int32_t TCellGrid::FitWidthOf(std::string_view text, TCellFont font) const {
  if (text.empty() || !FMeasurer) return 0;
  int widest = 0;
  GridText::TLineReader lines(text);
  std::string_view line;
  while (lines.Next(line))
    widest = std::max(widest, FMeasurer->LineWidth(font, line, FEncoding));
  return WithMargin(widest);
}

int32_t TCellGrid::FitLineWidthOf(std::string_view line, TCellFont font) const {
  return WithMargin(FMeasurer->LineWidth(font, line, FEncoding));
}

TTextExtent TCellGrid::CellTextExtent(int32_t col, int32_t row) const {
  std::string_view text = CellView(col, row);
  TCellFont font =
      IsHeadingCell(col, row) ? TCellFont::Heading : TCellFont::Grid;
  if (text.empty() || !FMeasurer) return {};
  int64_t lineCount = 0;
  GridText::TLineReader lines(text);
  std::string_view line;
  while (lines.Next(line)) ++lineCount;
  return {FitWidthOf(text, font),
          WithMargin(lineCount * FMeasurer->LineHeight(font),
                     EGridLimitError::CellTooHigh)};
}

void TCellGrid::FitColumnWidth(int32_t col) {
  // The widths that CellTextExtent gives, without the heights that fitting
  // does not use (a cell too high to measure still has a width).
  CheckIndex(col);
  if (col >= FColCount) return;
  int32_t width = 0;
  for (int32_t row = FRowCount - 1; row >= 0; --row) {
    TCellFont font =
        IsHeadingCell(col, row) ? TCellFont::Heading : TCellFont::Grid;
    width = std::max(width, FitWidthOf(CellView(col, row), font));
  }
  SetColWidths(col, width);
}

void TCellGrid::FitRowOfCells(int32_t row, std::vector<int32_t>& widths) const {
  FStore.ForEachCell(row, [&](int32_t col, std::string_view text) {
    if (col >= FColCount) return;
    TCellFont font =
        IsHeadingCell(col, row) ? TCellFont::Heading : TCellFont::Grid;
    int32_t& widest = widths[static_cast<size_t>(col)];
    widest = std::max(widest, FitWidthOf(text, font));
  });
}

void TCellGrid::FitColumnWidths() {
  // One pass over the rows, visiting only cells that hold text, gives every
  // column the same width as fitting the columns one by one. Lines of a
  // loaded file are measured from the measurer's ASCII table, a large file
  // in two bands of rows at once.
  const std::optional<TAsciiTables> tables = CopyAsciiTables(FMeasurer);
  const TFitShape shape{FColCount, FFixedCols, FFixedRows};
  const int32_t rowCount = FRowCount;
  const int bands = tables && rowCount >= RowsForTwoBands ? 2 : 1;
  std::vector<TBandFit> fits(static_cast<size_t>(bands));
  for (TBandFit& fit : fits)
    fit.Widths.assign(static_cast<size_t>(shape.ColCount), 0);

  // Band 0 runs on the calling thread and measures what it meets; band 1
  // leaves that to the calling thread.
  auto fitBand = [&](int band) {
    TBandFit& fit = fits[static_cast<size_t>(band)];
    const bool calling = band == 0;
    int32_t from = static_cast<int32_t>(int64_t(rowCount) * band / bands);
    int32_t to = static_cast<int32_t>(int64_t(rowCount) * (band + 1) / bands);
    for (int32_t row = from; row < to; ++row) {
      // Only the calling thread's band reports, as the report may paint.
      if (calling && FProgress && (row - from) % ProgressRows == 0)
        FProgress->Progress(row - from, to - from);
      std::string_view line;
      if (tables && FStore.RowLine(row, line)) {
        FitLine(line, row < shape.FixedRows, shape, *tables, fit.Widths,
                [&](int32_t col, TCellFont font, std::string_view text) {
                  if (!calling) return fit.Defer(col, font, text);
                  int32_t& widest = fit.Widths[static_cast<size_t>(col)];
                  widest = std::max(widest, FitLineWidthOf(text, font));
                });
      } else if (calling) {
        FitRowOfCells(row, fit.Widths);
      } else if (FStore.IsOwnedRow(row)) {
        fit.OwnedRows.push_back(row);
      }
    }
  };
  if (bands == 2) {
    TWorker second([&] { fitBand(1); });
    fitBand(0);
    second.Join();
  } else {
    fitBand(0);
  }

  std::vector<int32_t>& widths = fits[0].Widths;
  for (TBandFit& fit : fits) {
    if (&fit != &fits[0]) {
      for (size_t col = 0; col < widths.size(); ++col)
        widths[col] = std::max(widths[col], fit.Widths[col]);
      std::vector<int32_t>().swap(fit.Widths);
    }
    size_t longs = 0;
    for (const TDeferredCell& cell : fit.Deferred) {
      size_t length = cell.Length() == TDeferredCell::LongLength
                          ? fit.LongLengths[longs++]
                          : cell.Length();
      int32_t& widest = widths[static_cast<size_t>(cell.Col())];
      widest =
          std::max(widest, FitLineWidthOf({cell.Text(), length}, cell.Font()));
    }
    for (int32_t row : fit.OwnedRows) FitRowOfCells(row, widths);
  }
  SetFittedColWidths(std::move(widths));
}
