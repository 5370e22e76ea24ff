#include "grid/CellGrid.h"

#include <algorithm>
#include <new>
#include <vector>

TCellGrid::TCellGrid() = default;
TCellGrid::~TCellGrid() = default;

void TCellGrid::CheckIndex(int32_t index) const {
  if (index < 0) throw EInvalidGridOperation::IndexOutOfRange();
}

// --- Counts -----------------------------------------------------------------

void TCellGrid::SetColCount(int32_t value) {
  if (value == FColCount) return;
  if (value < 1) value = 1;
  if (value <= FFixedCols) SetFixedCols(value - 1);
  int32_t oldCount = FColCount;
  FColCount = value;
  if (FHasWidths) {
    try {
      FColWidths.resize(static_cast<size_t>(value), FDefaultColWidth);
    } catch (...) {
      FColCount = oldCount;
      throw;
    }
  }
  bool moved = FCurrent.Col >= value;
  if (moved) {
    ViewCloseEditor();
    FCurrent.Col = value - 1;
  }
  FAnchor = FCurrent;
  ViewCountsChanged();
  if (moved) ViewScrollToCurrent();
  ViewInvalidateGrid();
}

void TCellGrid::SetRowCount(int32_t value) {
  if (value == FRowCount) return;
  if (value < 1) value = 1;
  if (value <= FFixedRows) SetFixedRows(value - 1);
  FRowCount = value;
  bool moved = FCurrent.Row >= value;
  if (moved) {
    ViewCloseEditor();
    FCurrent.Row = value - 1;
  }
  FAnchor = FCurrent;
  ViewCountsChanged();
  if (moved) ViewScrollToCurrent();
  ViewInvalidateGrid();
}

void TCellGrid::SetFixedCols(int32_t value) {
  if (value == FFixedCols) return;
  if (value < 0) throw EInvalidGridOperation::IndexOutOfRange();
  if (value >= FColCount) throw EInvalidGridOperation::FixedColsTooMany();
  FFixedCols = value;
  ViewCloseEditor();
  ViewScrollToTopLeft();
  FCurrent = FAnchor = TGridCoord{FFixedCols, FFixedRows};
  ViewCountsChanged();
  ViewInvalidateGrid();
}

void TCellGrid::SetFixedRows(int32_t value) {
  if (value == FFixedRows) return;
  if (value < 0) throw EInvalidGridOperation::IndexOutOfRange();
  if (value >= FRowCount) throw EInvalidGridOperation::FixedRowsTooMany();
  FFixedRows = value;
  ViewCloseEditor();
  ViewScrollToTopLeft();
  FCurrent = FAnchor = TGridCoord{FFixedCols, FFixedRows};
  ViewCountsChanged();
  ViewInvalidateGrid();
}

// --- Cells ------------------------------------------------------------------

std::string TCellGrid::Cells(int32_t col, int32_t row) const {
  return std::string(CellView(col, row));
}

std::string_view TCellGrid::CellView(int32_t col, int32_t row) const {
  CheckIndex(col);
  CheckIndex(row);
  return FStore.Get(col, row);
}

void TCellGrid::SetCells(int32_t col, int32_t row, std::string_view text) {
  CheckIndex(col);
  CheckIndex(row);
  FStore.Set(col, row, text);
  ViewCellChanged(col, row);
}

void TCellGrid::ClearRow(int32_t row) {
  CheckIndex(row);
  FStore.ClearRow(row);
  ViewInvalidateGrid();
}

// --- Sizes ------------------------------------------------------------------

int32_t TCellGrid::ColWidths(int32_t col) const {
  CheckIndex(col);
  if (!FHasWidths || col >= FColCount) return FDefaultColWidth;
  return FColWidths[static_cast<size_t>(col)];
}

void TCellGrid::SetColWidths(int32_t col, int32_t width) {
  CheckIndex(col);
  if (!FHasWidths) {
    FColWidths.assign(static_cast<size_t>(FColCount), FDefaultColWidth);
    FHasWidths = true;
  }
  if (col >= FColCount) throw EInvalidGridOperation::IndexOutOfRange();
  int32_t& slot = FColWidths[static_cast<size_t>(col)];
  if (slot == width) return;
  slot = width;
  ViewColWidthsChanged();
}

void TCellGrid::SetDefaultRowHeight(int32_t height) {
  if (height == FDefaultRowHeight) return;
  FDefaultRowHeight = height;
  ViewCountsChanged();
  ViewInvalidateGrid();
}

// --- Current cell and selection ----------------------------------------------

TCellRange TCellGrid::Selection() const {
  return {
      std::min(FCurrent.Col, FAnchor.Col), std::min(FCurrent.Row, FAnchor.Row),
      std::max(FCurrent.Col, FAnchor.Col), std::max(FCurrent.Row, FAnchor.Row)};
}

void TCellGrid::MoveCurrent(int32_t col, int32_t row, bool extend) {
  TGridCoord target{std::clamp(col, FFixedCols, FColCount - 1),
                    std::clamp(row, FFixedRows, FRowCount - 1)};
  if (target != FCurrent) ViewCloseEditor();
  FCurrent = target;
  if (!extend) FAnchor = target;
  ViewScrollToCurrent();
  ViewInvalidateGrid();
}

TGridCoord TCellGrid::TabTarget(bool backwards) const {
  TGridCoord next = FCurrent;
  if (!backwards) {
    if (++next.Col >= FColCount) {
      next.Col = FFixedCols;
      if (++next.Row >= FRowCount) next = {FFixedCols, FFixedRows};
    }
  } else {
    if (--next.Col < FFixedCols) {
      next.Col = FColCount - 1;
      if (--next.Row < FFixedRows) next = {FColCount - 1, FRowCount - 1};
    }
  }
  return next;
}

// --- Fitting ----------------------------------------------------------------

int32_t TCellGrid::FitWidthOf(std::string_view text, TCellFont font) const {
  if (text.empty() || !FMeasurer) return 0;
  int widest = 0;
  GridText::TLineReader lines(text);
  std::string_view line;
  while (lines.Next(line))
    widest = std::max(widest, FMeasurer->LineWidth(font, line));
  int width = widest + 4;
  return width <= 4 ? 0 : width;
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
  int height = lineCount * FMeasurer->LineHeight(font) + 4;
  return {FitWidthOf(text, font), height <= 4 ? 0 : height};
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
  // column the same width as fitting the columns one by one.
  std::vector<int32_t> widths(static_cast<size_t>(FColCount), 0);
  for (int32_t row = 0; row < FRowCount; ++row) {
    FStore.ForEachCell(row, [&](int32_t col, std::string_view text) {
      if (col >= FColCount) return;
      TCellFont font =
          IsHeadingCell(col, row) ? TCellFont::Heading : TCellFont::Grid;
      int32_t& widest = widths[static_cast<size_t>(col)];
      widest = std::max(widest, FitWidthOf(text, font));
    });
  }
  for (int32_t col = FColCount - 1; col >= 0; --col)
    SetColWidths(col, widths[static_cast<size_t>(col)]);
}
