#pragma once
// Sparse storage of cell text. Only rows that hold text cost memory: rows sit
// in blocks of 4096 that are allocated on first use, and a row is either
//  - a line of one of the texts the store has taken over (a loaded file, the
//    rows that a large paste or cut wrote again), its cells cut by tab on
//    demand: 8 bytes per row over the text's own bytes (a line of 16 MiB or
//    more also keeps where every 1024th cell starts, so that a cell far
//    along a line of millions of cells is found without reading all of it),
//    or
//  - an owned row: its non-empty cells, sorted by column.
// Reading never allocates; counts live elsewhere, so text outside them stays.
//
// Each text has its own stretch of positions, and a row's line is a
// position and a length. Only DropUnusedText frees texts, never a change of
// a row: so Set may be given a view of a cell of the same row's line.

#include <cstdint>
#include <memory>
#include <optional>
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
  bool Empty() const { return FBlocks.empty() && FTexts.empty(); }

  // Takes over a text whose lines rows then refer to (SetRowLine). Returns
  // the position of its first byte; or nothing, leaving the text with the
  // caller, when it is empty or the store has no stretch of positions left
  // for it (the caller then sets cells instead). Its bytes may still be
  // written until a row refers to them.
  std::optional<uint64_t> AddText(TTextBuffer&& text);
  // Shortens the text that starts at `start` to its first `size` bytes,
  // beyond which no row refers (a text allocated for at least its size).
  void TrimText(uint64_t start, size_t size);
  // Makes the row the tab-separated line of `length` bytes at `position`
  // (a text's first position plus the offset in it), a line of any length.
  // False when the line cannot be referenced (past 512 GiB of positions);
  // the caller then sets its cells one by one.
  bool SetRowLine(int32_t row, uint64_t position, size_t length);
  // The row's line of a text, when the row is one; `textEnd`, if given, is
  // where the text that holds the line ends.
  bool RowLine(int32_t row, std::string_view& line,
               const char** textEnd = nullptr) const {
    TRowRef ref = Ref(row);
    if (!IsLine(ref)) return false;
    const TText& text = FTexts[TextAt(PositionOf(ref))];
    line = {text.Bytes.Data.get() + (PositionOf(ref) - text.Start),
            LengthOf(ref)};
    if (textEnd) *textEnd = text.Bytes.Data.get() + text.Bytes.Size;
    return true;
  }
  // True when the row is one of its own cells (not a line, not empty).
  bool IsOwnedRow(int32_t row) const { return Ref(row) & OwnedBit; }
  // The first row from `row` on that holds text; INT64_MAX when none does.
  int64_t RowWithTextFrom(int64_t row) const;
  // Allocates the blocks of the rows, so that SetRowLine on them cannot fail
  // for want of memory but for a line of 16 MiB or more. Raises
  // std::bad_alloc and changes no row.
  void ReserveRows(int32_t top, int32_t bottom);
  // Frees the texts that no row refers to any more, and copies the lines
  // still in use out of texts that are mostly unused, so that their memory
  // goes back. Cell views taken before are no longer valid.
  void DropUnusedText();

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
  // A line's reference: its position above its length; a long line's
  // length field is all ones, its position field an index of FLongLines.
  static constexpr int LengthBits = 24;
  static constexpr TRowRef LongLine = (TRowRef(1) << LengthBits) - 1;
  static constexpr uint64_t MaxOffset = uint64_t(1) << (63 - LengthBits);
  static constexpr int32_t CellsPerCheckpoint = 1024;

  struct TLongLine {
    uint64_t Position;
    size_t Length;
    // Where cells CellsPerCheckpoint, 2 * CellsPerCheckpoint, ... start in
    // the line.
    std::vector<size_t> Checkpoints;
  };

  // A text taken over, and its stretch [Start, Start + Bytes.Size).
  struct TText {
    TTextBuffer Bytes;
    uint64_t Start;
  };

  TRowRef Ref(int32_t row) const {
    size_t block = static_cast<size_t>(row) >> BlockBits;
    if (block >= FBlocks.size() || !FBlocks[block]) return 0;
    return FBlocks[block][static_cast<size_t>(row) & (BlockRows - 1)];
  }
  TRowRef& RefSlot(int32_t row);
  const TOwnedRow& Owned(TRowRef ref) const { return FOwned[ref & ~OwnedBit]; }
  TOwnedRow& MakeOwned(int32_t row);
  void Release(TRowRef ref);
  static bool IsLong(TRowRef ref) { return (ref & LongLine) == LongLine; }
  static bool IsLine(TRowRef ref) { return ref != 0 && !(ref & OwnedBit); }
  uint64_t PositionOf(TRowRef ref) const {
    return IsLong(ref) ? FLongLines[ref >> LengthBits].Position
                       : ref >> LengthBits;
  }
  size_t LengthOf(TRowRef ref) const {
    return IsLong(ref) ? FLongLines[ref >> LengthBits].Length : ref & LongLine;
  }
  // The text whose stretch holds the position, as an index into FTexts:
  // the last that starts at or before it. There are seldom more than two.
  size_t TextAt(uint64_t position) const {
    if (FTexts.size() > 4) return ManyTextsAt(position);
    size_t i = FTexts.size() - 1;
    while (i > 0 && FTexts[i].Start > position) --i;
    return i;
  }
  size_t ManyTextsAt(uint64_t position) const;
  std::string_view Line(TRowRef ref) const {
    const uint64_t position = PositionOf(ref);
    const TText& text = FTexts[TextAt(position)];
    return {text.Bytes.Data.get() + (position - text.Start), LengthOf(ref)};
  }
  // The col-th cell of a line's row.
  std::string_view CellOfLine(TRowRef ref, int32_t col) const;
  template <class F>
  void ForEachLineRef(F&& fn);

  std::vector<std::unique_ptr<TRowRef[]>> FBlocks;
  std::vector<TOwnedRow> FOwned;
  std::vector<size_t> FFreeOwned;
  std::vector<TLongLine> FLongLines;
  std::vector<TText> FTexts;  // by Start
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
