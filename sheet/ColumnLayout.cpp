#include "sheet/ColumnLayout.h"

#include <algorithm>

#include "grid/CellGrid.h"

namespace {
int64_t SpanOf(int32_t width) { return width > 0 ? int64_t(width) + 1 : 0; }
}  // namespace

void TColumnLayout::Rebuild(const TCellGrid& grid) {
  FCount = grid.ColCount();
  FUniformSpan = SpanOf(grid.DefaultColWidth());
  FOffsets.clear();
  if (!grid.HasColWidthList()) return;
  FOffsets.resize(static_cast<size_t>(FCount) + 1);
  int64_t x = 0;
  for (int32_t col = 0; col < FCount; ++col) {
    FOffsets[static_cast<size_t>(col)] = x;
    x += SpanOf(grid.ColWidths(col));
  }
  FOffsets.back() = x;
}

int64_t TColumnLayout::Offset(int32_t col) const {
  col = std::clamp(col, 0, FCount);
  return FOffsets.empty() ? col * FUniformSpan
                          : FOffsets[static_cast<size_t>(col)];
}

int32_t TColumnLayout::NextShown(int32_t col) const {
  if (col >= FCount) return FCount;
  if (FOffsets.empty()) return FUniformSpan > 0 ? col : FCount;
  // The first entry beyond this column's start ends the first shown column.
  auto start = FOffsets.begin() + col;
  auto end = std::upper_bound(start + 1, FOffsets.end(), *start);
  return end == FOffsets.end()
             ? FCount
             : static_cast<int32_t>(end - FOffsets.begin()) - 1;
}

int32_t TColumnLayout::ColAt(int64_t offset) const {
  if (offset < 0) return 0;
  if (FOffsets.empty()) {
    if (FUniformSpan <= 0) return FCount;
    return static_cast<int32_t>(
        std::min<int64_t>(offset / FUniformSpan, FCount));
  }
  auto after = std::upper_bound(FOffsets.begin(), FOffsets.end(), offset);
  if (after == FOffsets.end()) return FCount;
  return static_cast<int32_t>(after - FOffsets.begin()) - 1;
}

int32_t TColumnLayout::FirstFrom(int32_t from, int64_t offset) const {
  from = std::clamp(from, 0, FCount);
  if (FOffsets.empty()) {
    if (FUniformSpan <= 0) return from;
    int64_t col = (offset + FUniformSpan - 1) / FUniformSpan;
    return static_cast<int32_t>(std::clamp<int64_t>(col, from, FCount));
  }
  auto found =
      std::lower_bound(FOffsets.begin() + from, FOffsets.end(), offset);
  return static_cast<int32_t>(
      std::min<int64_t>(found - FOffsets.begin(), FCount));
}
