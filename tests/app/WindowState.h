#pragma once
// Everything of the main window that a failed command must leave alone, to
// compare before and after.

#include <QAction>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "sheet/SheetGrid.h"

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

// The grid text of every cell within the counts.
inline std::string GridTextOf(const TSheetGrid& grid) {
  return std::string(
      grid.WriteCellsToStream('\t', TCellRange::WholeGrid())->Bytes());
}

inline std::vector<int32_t> WidthsOf(const TSheetGrid& grid) {
  std::vector<int32_t> widths;
  for (int32_t col = 0; col < grid.ColCount(); ++col)
    widths.push_back(grid.ColWidths(col));
  return widths;
}

inline TWindowState WindowStateOf(const TForm1& form) {
  const TSheetGrid& grid = *form.SG;
  return {grid.ColCount(),
          grid.RowCount(),
          grid.FixedCols(),
          grid.FixedRows(),
          WidthsOf(grid),
          grid.Current(),
          grid.Anchor(),
          form.Column1Fixed1->isChecked(),
          form.Row1Fixed1->isChecked(),
          form.AutoSelectText1->isChecked(),
          GridTextOf(grid)};
}
