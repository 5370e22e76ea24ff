/*
 * Copies a grid's counts, widths, cursor and encoding when built, and Restore writes them all back
 * before telling the view; cells are swapped out, not copied.
 */
#include "grid/GridSnapshot.h"

#include <utility>

#include "grid/CellGrid.h"

TGridSnapshot::TGridSnapshot(TCellGrid& grid)
    : FGrid(grid),
      FColCount(grid.FColCount),
      FRowCount(grid.FRowCount),
      FFixedCols(grid.FFixedCols),
      FFixedRows(grid.FFixedRows),
      FHasWidths(grid.FHasWidths),
      FColWidths(grid.FColWidths),
      FCurrent(grid.FCurrent),
      FAnchor(grid.FAnchor),
      FEncoding(grid.FEncoding) {}

void TGridSnapshot::TakeCells() {
  if (FCellsTaken) return;
  // FCells is still empty here, so the swap leaves the grid without text.
  std::swap(FCells, FGrid.FStore);
  FCellsTaken = true;
}

void TGridSnapshot::Restore() {
  TCellGrid& g = FGrid;
  g.FColCount = FColCount;
  g.FRowCount = FRowCount;
  g.FFixedCols = FFixedCols;
  g.FFixedRows = FFixedRows;
  g.FHasWidths = FHasWidths;
  g.FColWidths = std::move(FColWidths);
  g.FCurrent = FCurrent;
  g.FAnchor = FAnchor;
  // Compared before the assignment, so the encoding hook runs only on a real change.
  bool encodingChanged = g.FEncoding != FEncoding;
  g.FEncoding = FEncoding;
  if (FCellsTaken) g.FStore = std::move(FCells);
  // The model is whole before these view calls, so one that throws cannot leave it half restored.
  g.ViewCloseEditor();
  if (encodingChanged) g.ViewEncodingChanged();
  g.ViewCountsChanged();
  g.ViewColWidthsChanged();
  g.ViewScrollToCurrent();
  g.ViewInvalidateGrid();
}
