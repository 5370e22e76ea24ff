// Fitting members of TCellGrid: measuring cell text and fitting every
// column to its widest text.
//
// Threads: a large grid is fitted in two bands of rows at once. The worker
// of the second band reads the store's rows and the measurer's ASCII tables
// and writes only its own TBandFit; it never calls the measurer, the view
// hooks or the progress. Cells that only the measurer can measure are
// deferred to the calling thread, which measures them after the join.

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "grid/CellGrid.h"

namespace {

// A file of this many rows is fitted in two bands of rows at once.
constexpr int32_t RowsForTwoBands = 65536;

// A cell that only the measurer can measure, kept for the calling thread
// (the measurer is not shared between threads); 16 bytes, as a large file
// may hold millions of them.
class TDeferredCell {
 public:
  TDeferredCell(int32_t col, TCellFont font, std::string_view text)
      : FText(text.data()),
        FLength(static_cast<uint32_t>(text.size())),
        FCol(col),
        FHeading(font == TCellFont::Heading) {}
  int32_t Col() const { return FCol; }
  TCellFont Font() const {
    return FHeading ? TCellFont::Heading : TCellFont::Grid;
  }
  std::string_view Text() const { return {FText, FLength}; }

 private:
  const char* FText;
  uint32_t FLength;  // a line of a loaded file is far shorter than 4 GB
  int32_t FCol : 31;
  bool FHeading : 1;
};

// What one band of rows found: the widths of its ASCII cells, and what only
// the calling thread may measure.
struct TBandFit {
  std::vector<int32_t> Widths;
  std::vector<TDeferredCell> Deferred;
  std::vector<int32_t> RowsOfCells;  // rows that are not lines of a loaded file
};

// The fitting rule: a text takes its extent plus a margin of 4 pixels, and
// a text that measures nothing takes no room at all.
int32_t WithMargin(int extent) {
  int withMargin = extent + 4;
  return withMargin <= 4 ? 0 : withMargin;
}

struct TAsciiTables {
  const int32_t* Grid;
  const int32_t* Heading;
};

// A line of a loaded file holds no line break, so each of its cells is a
// single line: an ASCII cell measures as the sum of its bytes' advances;
// other cells go to measureOther(col, font, text).
template <class TMeasureOther>
void FitLine(std::string_view line, bool headingRow, int32_t fixedCols,
             int32_t colCount, TAsciiTables tables,
             std::vector<int32_t>& widths, TMeasureOther&& measureOther) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* end = p + line.size();
  for (int32_t col = 0; col < colCount; ++col) {
    bool heading = headingRow || col < fixedCols;
    const int32_t* advances = heading ? tables.Heading : tables.Grid;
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
        int32_t width =
            WithMargin(static_cast<int>(TTextMeasurer::PixelsOfAdvances(sum)));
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
  int lineCount = 0;
  GridText::TLineReader lines(text);
  std::string_view line;
  while (lines.Next(line)) ++lineCount;
  return {FitWidthOf(text, font),
          WithMargin(lineCount * FMeasurer->LineHeight(font))};
}

void TCellGrid::FitColumnWidth(int32_t col) {
  CheckIndex(col);
  if (col >= FColCount) return;
  int32_t width = 0;
  for (int32_t row = FRowCount - 1; row >= 0; --row)
    width = std::max(width, CellTextExtent(col, row).Width);
  SetColWidths(col, width);
}

void TCellGrid::FitColumnWidths() {
  // One pass over the rows, visiting only cells that hold text, gives every
  // column the same width as fitting the columns one by one. Lines of a
  // loaded file are measured from the measurer's ASCII table, a large file
  // in two bands of rows at once.
  TAsciiTables tables{
      FMeasurer ? FMeasurer->AsciiAdvances(TCellFont::Grid) : nullptr,
      FMeasurer ? FMeasurer->AsciiAdvances(TCellFont::Heading) : nullptr};
  bool byTable = tables.Grid && tables.Heading;
  int bands = byTable && FRowCount >= RowsForTwoBands ? 2 : 1;
  std::vector<TBandFit> fits(static_cast<size_t>(bands));
  for (TBandFit& fit : fits)
    fit.Widths.assign(static_cast<size_t>(FColCount), 0);

  auto fitBand = [&](int band) {
    TBandFit& fit = fits[static_cast<size_t>(band)];
    int32_t from = static_cast<int32_t>(int64_t(FRowCount) * band / bands);
    int32_t to = static_cast<int32_t>(int64_t(FRowCount) * (band + 1) / bands);
    for (int32_t row = from; row < to; ++row) {
      // Only the calling thread's band reports, as the report may paint.
      if (band == 0 && FProgress && (row - from) % 65536 == 0)
        FProgress->Progress(row - from, to - from);
      std::string_view line;
      if (!byTable || !FStore.RowLine(row, line)) {
        fit.RowsOfCells.push_back(row);
      } else if (band == 0) {
        FitLine(line, row < FFixedRows, FFixedCols, FColCount, tables,
                fit.Widths,
                [&](int32_t col, TCellFont font, std::string_view text) {
                  int32_t& widest = fit.Widths[static_cast<size_t>(col)];
                  widest = std::max(widest, FitLineWidthOf(text, font));
                });
      } else {
        FitLine(line, row < FFixedRows, FFixedCols, FColCount, tables,
                fit.Widths,
                [&](int32_t col, TCellFont font, std::string_view text) {
                  fit.Deferred.emplace_back(col, font, text);
                });
      }
    }
  };
  if (bands == 2) {
    std::thread second(fitBand, 1);
    fitBand(0);
    second.join();
  } else {
    fitBand(0);
  }

  std::vector<int32_t>& widths = fits[0].Widths;
  for (const TBandFit& fit : fits) {
    for (size_t col = 0; col < widths.size(); ++col)
      widths[col] = std::max(widths[col], fit.Widths[col]);
    for (const TDeferredCell& cell : fit.Deferred) {
      int32_t& widest = widths[static_cast<size_t>(cell.Col())];
      widest = std::max(widest, FitLineWidthOf(cell.Text(), cell.Font()));
    }
    for (int32_t row : fit.RowsOfCells) {
      FStore.ForEachCell(row, [&](int32_t col, std::string_view text) {
        if (col >= FColCount) return;
        TCellFont font =
            IsHeadingCell(col, row) ? TCellFont::Heading : TCellFont::Grid;
        int32_t& widest = widths[static_cast<size_t>(col)];
        widest = std::max(widest, FitWidthOf(text, font));
      });
    }
  }
  for (int32_t col = FColCount - 1; col >= 0; --col)
    SetColWidths(col, widths[static_cast<size_t>(col)]);
}
