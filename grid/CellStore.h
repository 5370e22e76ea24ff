#pragma once
// Sparse storage of cell text. Only rows that hold text cost memory: rows sit
// in blocks of 4096 that are allocated on first use, and a row is either
//  - a line of one adopted text (a loaded file), its cells cut by tab on
//    demand: 8 bytes per row over the file's own bytes (a line of 16 MiB or
//    more also keeps where every 1024th cell starts, so that a cell far
//    along a line of millions of cells is found without reading all of it),
//    or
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
  // adopted text, a line of any length. False when the text is too large to
  // be referenced (512 GiB); the caller then sets its cells one by one.
  bool SetRowLine(int32_t row, size_t offset, size_t length);
  // The row's line of the adopted text, when the row is one.
  bool RowLine(int32_t row, std::string_view& line) const;
  // True when the row is one of its own cells (not a line, not empty).
  bool IsOwnedRow(int32_t row) const { return Ref(row) & OwnedBit; }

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
  // A line's reference: its offset in the text above its length; a long
  // line's length field is all ones, its offset field an index of
  // FLongLines.
  static constexpr int LengthBits = 24;
  static constexpr TRowRef LongLine = (TRowRef(1) << LengthBits) - 1;
  static constexpr size_t MaxOffset = size_t(1) << (63 - LengthBits);
  static constexpr int32_t CellsPerCheckpoint = 1024;

  struct TLongLine {
    size_t Offset, Length;
    // Where cells CellsPerCheckpoint, 2 * CellsPerCheckpoint, ... start in
    // the line.
    std::vector<size_t> Checkpoints;
  };

  TRowRef Ref(int32_t row) const;
  TRowRef& RefSlot(int32_t row);
  const TOwnedRow& Owned(TRowRef ref) const { return FOwned[ref & ~OwnedBit]; }
  TOwnedRow& MakeOwned(int32_t row);
  void Release(TRowRef ref);
  static bool IsLong(TRowRef ref) { return (ref & LongLine) == LongLine; }
  std::string_view Line(TRowRef ref) const {
    if (IsLong(ref)) {
      const TLongLine& line = FLongLines[ref >> LengthBits];
      return {FText.Data.get() + line.Offset, line.Length};
    }
    return {FText.Data.get() + (ref >> LengthBits), ref & LongLine};
  }
  // The col-th cell of a line's row.
  std::string_view CellOfLine(TRowRef ref, int32_t col) const;

  std::vector<std::unique_ptr<TRowRef[]>> FBlocks;
  std::vector<TOwnedRow> FOwned;
  std::vector<size_t> FFreeOwned;
  std::vector<TLongLine> FLongLines;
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
