#pragma once
// Everything of the main window that a failed command must leave alone, to
// compare before and after.

#include <string>
#include <vector>

#include "grid/CellGrid.h"

// Everything of the window that a failed command must leave alone.
struct TWindowState {
  int32_t Cols = 0, Rows = 0, FixedCols = 0, FixedRows = 0;
  std::vector<int32_t> Widths;
  TGridCoord Current, Anchor;
  bool ColumnMark = false, RowMark = false, AutoSelectMark = false;
  std::string Text;  // the grid text of every cell within the counts

  bool operator==(const TWindowState& o) const {
    return Cols == o.Cols && Rows == o.Rows && FixedCols == o.FixedCols &&
           FixedRows == o.FixedRows && Widths == o.Widths &&
           Current == o.Current && Anchor == o.Anchor &&
           ColumnMark == o.ColumnMark && RowMark == o.RowMark &&
           AutoSelectMark == o.AutoSelectMark && Text == o.Text;
  }
  bool operator!=(const TWindowState& o) const { return !(*this == o); }
};
