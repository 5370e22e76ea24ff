#pragma once
// Cell coordinates and rectangles, and how grid text widens a rectangle whose
// bounds are missing (-1) or inverted: the writer and the reader each have
// their own rule, and this is the one place that states them.

#include <cstdint>

struct TGridCoord {
  int32_t Col = 0, Row = 0;
  bool operator==(const TGridCoord& o) const {
    return Col == o.Col && Row == o.Row;
  }
  bool operator!=(const TGridCoord& o) const { return !(*this == o); }
};

// A rectangle of cells, bounds included; -1 in all four fields is the whole
// grid.
struct TCellRange {
  int32_t Left = -1, Top = -1, Right = -1, Bottom = -1;
  static TCellRange WholeGrid() { return {}; }
  bool operator==(const TCellRange& o) const {
    return Left == o.Left && Top == o.Top && Right == o.Right &&
           Bottom == o.Bottom;
  }

  // The writer's widening: missing bounds become the grid's edges.
  TCellRange WidenedForWriter(int32_t colCount, int32_t rowCount) const {
    TCellRange range = *this;
    if (range.Left < 0) range.Left = 0;
    if (range.Top < 0) range.Top = 0;
    if (range.Right < 0 || range.Right < range.Left) range.Right = colCount - 1;
    if (range.Bottom < 0 || range.Bottom < range.Top)
      range.Bottom = rowCount - 1;
    return range;
  }
  // The reader's widening: missing right and bottom bounds mean no limit.
  TCellRange WidenedForReader() const {
    TCellRange range = *this;
    if (range.Left < 0) range.Left = 0;
    if (range.Top < 0) range.Top = 0;
    if (range.Right < range.Left) range.Right = INT32_MAX;
    if (range.Bottom < range.Top) range.Bottom = INT32_MAX;
    return range;
  }
  // True when the reader fills the grid from its top-left corner on, as
  // loading a whole file does.
  bool ReadsWholeGrid() const {
    return WidenedForReader() == WholeGrid().WidenedForReader();
  }
};
