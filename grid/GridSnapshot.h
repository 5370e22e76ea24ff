#pragma once
// TGridSnapshot: everything of a grid that a command from outside input
// (Open, a load) changes, recorded before the command starts so that one
// Restore puts all of it back whatever failed: the counts, the fixed counts,
// the column widths, the current cell and the anchor (so the selection),
// the encoding of the text, and the cells.
//
// The cells are not copied: TakeCells moves them aside, leaving the grid
// without text, for a command that replaces them all anyway.

#include <cstdint>
#include <vector>

#include "grid/CellRange.h"
#include "grid/CellStore.h"
#include "grid/TextEncoding.h"

class TCellGrid;

class TGridSnapshot {
 public:
  // Records the grid's shape; the grid must outlive the snapshot.
  explicit TGridSnapshot(TCellGrid& grid);
  TGridSnapshot(const TGridSnapshot&) = delete;
  TGridSnapshot& operator=(const TGridSnapshot&) = delete;

  // Moves the cells aside; the grid is left without text.
  void TakeCells();
  // Puts back the shape, and the cells if they were taken; once. The model
  // is whole again before the view is told, so an exception from the view
  // hooks (which then passes on) cannot leave it half restored.
  void Restore();

 private:
  TCellGrid& FGrid;
  int32_t FColCount, FRowCount, FFixedCols, FFixedRows;
  bool FHasWidths;
  std::vector<int32_t> FColWidths;
  TGridCoord FCurrent, FAnchor;
  TTextEncoding FEncoding;
  bool FCellsTaken = false;
  TCellStore FCells;
};
