#pragma once
// TColumnLayout: where the columns of a grid lie along its whole width, so
// that the view finds the columns it shows, and the column under a point,
// without walking every column. Positions are 64-bit: a wide grid may well
// be wider than an int holds. A column takes its width plus one pixel of
// grid line; a column of width 0 (or less) takes no room at all.
//
// Only where every 64th column starts is kept (8 bytes per 64 columns, not
// per column: a grid of hundreds of millions of columns); the rest is summed
// from the grid's widths when asked. So the grid must outlive the layout,
// and the layout must be rebuilt whenever the counts or widths change
// before it is asked again.

#include <cstdint>
#include <vector>

class TCellGrid;

class TColumnLayout {
 public:
  // O(ColCount) when the grid has per-column widths, O(1) otherwise.
  void Rebuild(const TCellGrid& grid);

  int32_t Count() const { return FCount; }
  // Pixels that the columns before col take (0 <= col <= Count()).
  int64_t Offset(int32_t col) const;
  // The room that one column takes: its width and its line, or 0.
  int64_t Span(int32_t col) const;
  // The first column at or after col that takes room; Count() when none.
  int32_t NextShown(int32_t col) const;
  // The column that covers the pixel at offset; Count() past the last one.
  int32_t ColAt(int64_t offset) const;
  // The first column c at or after from with Offset(c) >= offset.
  int32_t FirstFrom(int32_t from, int64_t offset) const;

 private:
  static constexpr int32_t BlockCols = 64;

  const TCellGrid* FGrid = nullptr;
  int32_t FCount = 0;
  int64_t FUniformSpan = 0;      // used while there is no width list
  std::vector<int64_t> FBlocks;  // where columns 0, 64, 128, ... start
  int64_t FEnd = 0;              // Offset(Count()), with a width list
};
