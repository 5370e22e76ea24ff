/*
 * Maps column indices to pixel offsets and back. Without a width list every column has the same
 * span, and each query is one multiplication or division. With a list, Rebuild stores the start
 * offset of every BlockCols-th column, and queries binary-search those starts and then walk at
 * most one block. The grid is kept by pointer and widths are reread, so Rebuild must follow any
 * width change.
 */
#include "sheet/ColumnLayout.h"

#include <algorithm>

#include "grid/CellGrid.h"

namespace {
// Width 20 spans 21. Width 0 or below spans nothing and hides the column.
int64_t SpanOf(int32_t width) { return width > 0 ? int64_t(width) + 1 : 0; }
}  // namespace

void TColumnLayout::Rebuild(const TCellGrid& grid) {
  FGrid = &grid;
  FCount = grid.ColCount();
  FUniformSpan = SpanOf(grid.DefaultColWidth());
  FBlocks.clear();
  FEnd = 0;
  if (!grid.HasColWidthList()) return;
  // One entry per started block of BlockCols columns.
  FBlocks.resize(
      static_cast<size_t>((int64_t(FCount) + BlockCols - 1) / BlockCols));
  int64_t x = 0;
  for (int32_t col = 0; col < FCount; ++col) {
    // Spans are never negative, so the starts never decrease, which the binary searches rely on.
    if (col % BlockCols == 0) FBlocks[static_cast<size_t>(col / BlockCols)] = x;
    x += SpanOf(grid.ColWidths(col));
  }
  FEnd = x;
}

int64_t TColumnLayout::Span(int32_t col) const {
  if (col < 0 || col >= FCount) return 0;
  return FBlocks.empty() ? FUniformSpan : SpanOf(FGrid->ColWidths(col));
}

int64_t TColumnLayout::Offset(int32_t col) const {
  col = std::clamp(col, 0, FCount);
  // Column 3 with span 21 starts at 63.
  if (FBlocks.empty()) return col * FUniformSpan;
  // Needed because when FCount is a multiple of BlockCols there is no block at col.
  if (col == FCount) return FEnd;
  int32_t from = col / BlockCols * BlockCols;
  int64_t x = FBlocks[static_cast<size_t>(col / BlockCols)];
  for (int32_t c = from; c < col; ++c) x += Span(c);
  return x;
}

int32_t TColumnLayout::NextShown(int32_t col) const {
  if (col >= FCount) return FCount;
  // With one span for all, either every column shows or none does.
  if (FBlocks.empty()) return FUniformSpan > 0 ? col : FCount;
  col = std::max(col, 0);
  auto firstShown = [this](int32_t from, int32_t to) {
    for (int32_t c = from; c < to; ++c)
      if (Span(c) > 0) return c;
    return to;
  };
  int32_t blockEnd = std::min(col / BlockCols * BlockCols + BlockCols, FCount);
  int32_t found = firstShown(col, blockEnd);
  if (found < blockEnd || blockEnd == FCount) return found;
  // Blocks that start where this one ends hold only empty columns; the
  // shown column is in the last of them, if anywhere.
  auto next = std::upper_bound(FBlocks.begin() + blockEnd / BlockCols,
                               FBlocks.end(), Offset(blockEnd));
  int32_t from = static_cast<int32_t>(next - FBlocks.begin() - 1) * BlockCols;
  found = firstShown(from, std::min(from + BlockCols, FCount));
  // Only when that block is the last one can it be fully hidden.
  return found < std::min(from + BlockCols, FCount) ? found : FCount;
}

int32_t TColumnLayout::ColAt(int64_t offset) const {
  if (offset < 0) return 0;
  if (FBlocks.empty()) {
    if (FUniformSpan <= 0) return FCount;
    // Offset 50 with span 21 lands in column 2, which covers 42 to 62.
    return static_cast<int32_t>(
        std::min<int64_t>(offset / FUniformSpan, FCount));
  }
  if (offset >= FEnd) return FCount;
  // The columns of earlier blocks end before the last block that starts at
  // or before the offset.
  auto after = std::upper_bound(FBlocks.begin(), FBlocks.end(), offset);
  int32_t col = static_cast<int32_t>(after - FBlocks.begin() - 1) * BlockCols;
  for (int64_t x = FBlocks[static_cast<size_t>(col / BlockCols)]; col < FCount;
       ++col) {
    x += Span(col);
    // A hidden column adds nothing, so it is passed over until a shown column covers the offset.
    if (x > offset) return col;
  }
  return FCount;
}

// Finds the first column from "from" on whose start is at or past the offset.
int32_t TColumnLayout::FirstFrom(int32_t from, int64_t offset) const {
  from = std::clamp(from, 0, FCount);
  if (FBlocks.empty()) {
    if (FUniformSpan <= 0) return from;
    // Rounds up: offset 50 with span 21 gives column 3, which starts at 63.
    int64_t col = (offset + FUniformSpan - 1) / FUniformSpan;
    return static_cast<int32_t>(std::clamp<int64_t>(col, from, FCount));
  }
  int64_t x = Offset(from);
  if (x >= offset) return from;
  // The answer lies before the first later block that starts at or past the
  // offset: start from the block before it.
  auto reached = std::lower_bound(FBlocks.begin() + from / BlockCols + 1,
                                  FBlocks.end(), offset);
  // The last block that starts before the offset. When that block is not past from's own, the walk
  // starts at from.
  int32_t col = static_cast<int32_t>(reached - FBlocks.begin() - 1) * BlockCols;
  if (col > from) {
    x = FBlocks[static_cast<size_t>(col / BlockCols)];
  } else {
    col = from;
  }
  for (; col < FCount && x < offset; ++col) x += Span(col);
  return col;
}
