/*
 * Trims a newly read grid's column and row counts at the first blank gap six cells wide in its
 * first two lines, and warns while the count stays high. CutToData runs the same 800-pass loop for
 * either axis. The axis decides whether GapAt walks columns or rows and which count is read and
 * set.
 */
#include "app/DataExtent.h"

#include "grid/CellGrid.h"

namespace {

constexpr int32_t Passes = 800;
constexpr int32_t GapWidth = 6;
constexpr int32_t WarnAbove = 790;

enum class TAxis { Columns, Rows };

// Positions n..n+5 along the axis, in the first two lines across it.
bool GapAt(const TCellGrid& grid, TAxis axis, int32_t n) {
  for (int32_t pos = n; pos < n + GapWidth; ++pos)
    for (int32_t line = 0; line < 2; ++line) {
      auto text = axis == TAxis::Columns ? grid.CellView(pos, line)
                                         : grid.CellView(line, pos);
      if (!IsBlankCell(text)) return false;
    }
  return true;
}

void CutToData(TCellGrid& grid, TAxis axis, const std::string& warning,
               const TWarn& warn) {
  auto count = [&] {
    return axis == TAxis::Columns ? grid.ColCount() : grid.RowCount();
  };
  bool cut = false;
  for (int32_t n = 0; n < Passes; ++n) {
    // Warnings start on the pass after the cut and only when the cut left more than 790. A gap
    // found at pass 795 sets the count to 795, so passes 796 to 799 each show the warning with
    // their own number.
    if (cut && count() > WarnAbove) warn(warning + std::to_string(n));
    // Only the first gap counts; later windows cannot change anything.
    if (!cut && GapAt(grid, axis, n)) {
      axis == TAxis::Columns ? grid.SetColCount(n) : grid.SetRowCount(n);
      cut = true;
    }
  }
}

}  // namespace

void CutColumnsToData(TCellGrid& grid, const TWarn& warn) {
  CutToData(grid, TAxis::Columns,
            "Warning This File Might Exceed Column Limitations!", warn);
}

void CutRowsToData(TCellGrid& grid, const TWarn& warn) {
  CutToData(grid, TAxis::Rows,
            "Warning This File Might Exceed Row Limitations!", warn);
}
