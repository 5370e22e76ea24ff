#pragma once
// Sparse storage of cell text. Only rows that hold text cost memory: rows sit
// in blocks of 4096 that are allocated on first use, and a row is either
//  - a line of one adopted text (a loaded file), its cells cut by tab on
//    demand: 8 bytes per row over the file's own bytes, or
//  - an owned row: its non-empty cells, sorted by column.
// Reading never allocates; counts live elsewhere, so text outside them stays.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/CellText.h"
#include "grid/GridText.h"
#include "grid/TextBuffer.h"

class TCellStore {
 public:
  TCellStore();
  ~TCellStore();
  TCellStore(TCellStore&&) noexcept = default;
  TCellStore& operator=(TCellStore&&) noexcept = default;

  // The returned view stays valid until the store next changes.
  std::string_view Get(int32_t col, int32_t row) const;
  void Set(int32_t col, int32_t row, std::string_view text);
  void ClearRow(int32_t row);
  void Clear();
  // True after construction or Clear: no row was ever given text since.
  bool Empty() const { return FBlocks.empty() && FText.Size == 0; }

  // Takes over a text whose lines later become rows. Only an empty store
  // adopts (the previous text is dropped with the rest by Clear).
  void AdoptText(TTextBuffer text);
  std::string_view AdoptedText() const { return FText.View(); }
  // Makes the row the tab-separated line [offset, offset + length) of the
  // adopted text. False when the line is too long to be referenced; the
  // caller then sets its cells one by one.
  bool SetRowLine(int32_t row, size_t offset, size_t length);
  // The row's line of the adopted text, when the row is one.
  bool RowLine(int32_t row, std::string_view& line) const;

  // Calls fn(col, text) for every cell of the row that holds text, by column.
  template <class F>
  void ForEachCell(int32_t row, F&& fn) const;

  // Bytes of memory held, for measurements.
  size_t MemoryBytes() const;

 private:
  using TRowRef = uint64_t;
  using TOwnedRow = std::vector<TCellText>;
  static constexpr int BlockBits = 12;
  static constexpr size_t BlockRows = size_t(1) << BlockBits;
  static constexpr TRowRef OwnedBit = TRowRef(1) << 63;
  static constexpr int LengthBits = 24;
  static constexpr size_t MaxLineLength = (size_t(1) << LengthBits) - 1;

  TRowRef Ref(int32_t row) const;
  TRowRef& RefSlot(int32_t row);
  const TOwnedRow& Owned(TRowRef ref) const { return FOwned[ref & ~OwnedBit]; }
  TOwnedRow& MakeOwned(int32_t row);
  void Release(TRowRef ref);
  std::string_view Line(TRowRef ref) const {
    return {FText.Data.get() + (ref >> LengthBits), ref & MaxLineLength};
  }

  std::vector<std::unique_ptr<TRowRef[]>> FBlocks;
  std::vector<TOwnedRow> FOwned;
  std::vector<size_t> FFreeOwned;
  TTextBuffer FText;
};

template <class F>
void TCellStore::ForEachCell(int32_t row, F&& fn) const {
  TRowRef ref = Ref(row);
  if (ref == 0) return;
  if (ref & OwnedBit) {
    for (const TCellText& cell : Owned(ref)) fn(cell.Col(), cell.Text());
    return;
  }
  GridText::TCellReader cells(Line(ref), GridText::Tab);
  std::string_view cell;
  for (int32_t col = 0; cells.Next(cell); ++col) {
    if (!cell.empty()) fn(col, cell);
  }
}
