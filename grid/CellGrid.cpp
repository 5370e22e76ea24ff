/*
 * Keeps the grid's counts, fixed counts, cells, column widths and current cell consistent, and
 * tells the view through its hooks after each change. Count and fixed-count changes go through
 * shared helpers that close the editor, keep the current cell inside and collapse the selection
 * onto it. Indexes are checked only for being negative; the store answers for positions past the
 * counts.
 */
#include "grid/CellGrid.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

TCellGrid::TCellGrid() = default;
TCellGrid::~TCellGrid() = default;

void TCellGrid::CheckIndex(int32_t index) const {
  if (index < 0) throw EInvalidGridOperation::IndexOutOfRange();
}

// --- Counts -----------------------------------------------------------------

void TCellGrid::SetColCount(int32_t value) {
  // A count below 1 becomes 1, and the fixed columns shrink first, since SetFixedCount refuses as
  // many fixed columns as columns: going to 1 column makes FixedCols 0.
  if (value == FColCount) return;
  if (value < 1) value = 1;
  if (value <= FFixedCols) SetFixedCols(value - 1);
  // The widths first: when they cannot grow, the count stays as it was.
  if (FHasWidths)
    FColWidths.resize(static_cast<size_t>(value), FDefaultColWidth);
  FColCount = value;
  CountChanged(FCurrent.Col, value);
}

void TCellGrid::SetRowCount(int32_t value) {
  if (value == FRowCount) return;
  if (value < 1) value = 1;
  if (value <= FFixedRows) SetFixedRows(value - 1);
  FRowCount = value;
  CountChanged(FCurrent.Row, value);
}

void TCellGrid::CountChanged(int32_t& currentIndex, int32_t count) {
  // The current cell stays inside the grid; the selection collapses.
  bool moved = currentIndex >= count;
  // currentIndex is FCurrent's column or row itself: shrinking to 3 columns with the current cell
  // in column 4 closes the editor and moves it to column 2.
  if (moved) {
    ViewCloseEditor();
    currentIndex = count - 1;
  }
  FAnchor = FCurrent;
  ViewCountsChanged();
  if (moved) ViewScrollToCurrent();
  ViewInvalidateGrid();
}

void TCellGrid::SetFixedCols(int32_t value) {
  SetFixedCount(FFixedCols, value, FColCount,
                EInvalidGridOperation::FixedColsTooMany);
}

void TCellGrid::SetFixedRows(int32_t value) {
  SetFixedCount(FFixedRows, value, FRowCount,
                EInvalidGridOperation::FixedRowsTooMany);
}

void TCellGrid::SetFixedCount(int32_t& fixed, int32_t value, int32_t count,
                              EInvalidGridOperation (*tooMany)()) {
  // tooMany builds the exception to throw, so columns and rows share this; the new current cell
  // reads both fixed counts after this one is set.
  if (value == fixed) return;
  if (value < 0) throw EInvalidGridOperation::IndexOutOfRange();
  if (value >= count) throw tooMany();
  fixed = value;
  // The view goes back to the top-left corner, the current cell to the
  // first cell outside the headings.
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

void TCellGrid::SetEncoding(TTextEncoding encoding) {
  if (encoding == FEncoding) return;
  FEncoding = encoding;
  ViewEncodingChanged();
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
  // The first explicit width creates the list with every column at the default, so later widths
  // are read by index.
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

void TCellGrid::SetFittedColWidths(std::vector<int32_t> widths) {
  // Moved in, not copied: a grid of millions of columns holds its widths
  // once, not twice.
  bool changed = FHasWidths ? widths != FColWidths
                            : std::any_of(widths.begin(), widths.end(),
                                          [this](int32_t width) {
                                            return width != FDefaultColWidth;
                                          });
  // Only a real difference repaints: widths all at the default, put into a grid without a list,
  // change nothing on screen, though the list now exists.
  FColWidths = std::move(widths);
  FHasWidths = true;
  if (changed) ViewColWidthsChanged();
}

void TCellGrid::SetDefaultRowHeight(int32_t height) {
  if (height == FDefaultRowHeight) return;
  FDefaultRowHeight = height;
  // The row height enters the scroll range, hence ViewCountsChanged.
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
  // Kept outside the headings and inside the counts: with one fixed column, col -5 becomes 1; the
  // clamp's bounds hold because fixed counts stay below the counts.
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
    // Forward past the last column goes to the next row's first non-heading column, and past the
    // last row back to the first; in a 5 x 5 grid with one fixed row and column, (4, 4) gives (1,
    // 1), and backwards (1, 1) gives (4, 4).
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
