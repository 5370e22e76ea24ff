#include "grid/CellStore.h"

#include <algorithm>
#include <cstring>

namespace {

template <class TRow>
auto FindCell(TRow& cells, int32_t col) {
  return std::lower_bound(
      cells.begin(), cells.end(), col,
      [](const TCellText& cell, int32_t c) { return cell.Col() < c; });
}

}  // namespace

TCellStore::TCellStore() = default;
TCellStore::~TCellStore() = default;

TCellStore::TRowRef TCellStore::Ref(int32_t row) const {
  size_t block = static_cast<size_t>(row) >> BlockBits;
  if (block >= FBlocks.size() || !FBlocks[block]) return 0;
  return FBlocks[block][static_cast<size_t>(row) & (BlockRows - 1)];
}

TCellStore::TRowRef& TCellStore::RefSlot(int32_t row) {
  size_t block = static_cast<size_t>(row) >> BlockBits;
  if (block >= FBlocks.size()) FBlocks.resize(block + 1);
  if (!FBlocks[block]) FBlocks[block].reset(new TRowRef[BlockRows]());
  return FBlocks[block][static_cast<size_t>(row) & (BlockRows - 1)];
}

std::string_view TCellStore::CellOfLine(TRowRef ref, int32_t col) const {
  std::string_view line = Line(ref);
  if (IsLong(ref) && col >= CellsPerCheckpoint) {
    const std::vector<size_t>& checkpoints =
        FLongLines[ref >> LengthBits].Checkpoints;
    size_t passed = static_cast<size_t>(col / CellsPerCheckpoint);
    if (passed > checkpoints.size()) return {};  // the line has fewer cells
    line.remove_prefix(checkpoints[passed - 1]);
    col -= static_cast<int32_t>(passed) * CellsPerCheckpoint;
  }
  return GridText::CellAt(line, GridText::Tab, static_cast<size_t>(col));
}

std::string_view TCellStore::Get(int32_t col, int32_t row) const {
  TRowRef ref = Ref(row);
  if (ref == 0) return {};
  if (!(ref & OwnedBit)) return CellOfLine(ref, col);
  const TOwnedRow& cells = Owned(ref);
  auto it = FindCell(cells, col);
  return (it != cells.end() && it->Col() == col) ? it->Text()
                                                 : std::string_view();
}

TCellStore::TOwnedRow& TCellStore::MakeOwned(int32_t row) {
  TRowRef& slot = RefSlot(row);
  if (slot & OwnedBit) return FOwned[slot & ~OwnedBit];
  size_t index;
  if (!FFreeOwned.empty()) {
    index = FFreeOwned.back();
    FFreeOwned.pop_back();
  } else {
    index = FOwned.size();
    FOwned.emplace_back();
  }
  TOwnedRow& cells = FOwned[index];
  if (slot != 0) {  // a line of the adopted text becomes its own cells
    GridText::TCellReader reader(Line(slot), GridText::Tab);
    std::string_view cell;
    for (int32_t col = 0; reader.Next(cell); ++col) {
      if (!cell.empty()) cells.emplace_back(col, cell);
    }
    Release(slot);
  }
  slot = OwnedBit | index;
  return cells;
}

void TCellStore::Set(int32_t col, int32_t row, std::string_view text) {
  TRowRef ref = Ref(row);
  if (ref == 0 && text.empty()) return;
  if (!(ref & OwnedBit) && ref != 0 && CellOfLine(ref, col) == text) return;
  TOwnedRow& cells = MakeOwned(row);
  auto it = FindCell(cells, col);
  bool found = it != cells.end() && it->Col() == col;
  if (text.empty()) {
    if (found) cells.erase(it);
    if (cells.empty()) ClearRow(row);
  } else if (found) {
    it->Assign(text);
  } else {
    cells.emplace(it, col, text);
  }
}

void TCellStore::Release(TRowRef ref) {
  if (!(ref & OwnedBit)) {
    if (ref != 0 && IsLong(ref))
      std::vector<size_t>().swap(FLongLines[ref >> LengthBits].Checkpoints);
    return;
  }
  size_t index = ref & ~OwnedBit;
  TOwnedRow().swap(FOwned[index]);
  FFreeOwned.push_back(index);
}

void TCellStore::ClearRow(int32_t row) {
  TRowRef ref = Ref(row);
  if (ref == 0) return;
  Release(ref);
  RefSlot(row) = 0;
}

void TCellStore::Clear() {
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FOwned.clear();
  FOwned.shrink_to_fit();
  FFreeOwned.clear();
  FFreeOwned.shrink_to_fit();
  FLongLines.clear();
  FLongLines.shrink_to_fit();
  FText = TTextBuffer();
}

void TCellStore::AdoptText(TTextBuffer text) { FText = std::move(text); }

bool TCellStore::SetRowLine(int32_t row, size_t offset, size_t length) {
  if (offset + length > FText.Size || offset >= MaxOffset) return false;
  ClearRow(row);
  if (length == 0) return true;
  if (length < LongLine) {
    RefSlot(row) = (TRowRef(offset) << LengthBits) | length;
    return true;
  }
  TLongLine line{offset, length, {}};
  const char* start = FText.Data.get() + offset;
  const char* end = start + length;
  size_t tabs = 0;
  for (const char* p = start;;) {
    const void* tab =
        std::memchr(p, GridText::Tab, static_cast<size_t>(end - p));
    if (!tab) break;
    p = static_cast<const char*>(tab) + 1;
    // A cell starts after the tab only when text follows it.
    if (++tabs % CellsPerCheckpoint == 0 && p < end)
      line.Checkpoints.push_back(static_cast<size_t>(p - start));
  }
  line.Checkpoints.shrink_to_fit();
  TRowRef& slot = RefSlot(row);
  FLongLines.push_back(std::move(line));
  slot = (TRowRef(FLongLines.size() - 1) << LengthBits) | LongLine;
  return true;
}

bool TCellStore::RowLine(int32_t row, std::string_view& line) const {
  TRowRef ref = Ref(row);
  if (ref == 0 || (ref & OwnedBit)) return false;
  line = Line(ref);
  return true;
}

size_t TCellStore::MemoryBytes() const {
  size_t bytes = FText.Size + FBlocks.capacity() * sizeof(FBlocks[0]) +
                 FOwned.capacity() * sizeof(TOwnedRow) +
                 FFreeOwned.capacity() * sizeof(size_t) +
                 FLongLines.capacity() * sizeof(TLongLine);
  for (const TLongLine& line : FLongLines)
    bytes += line.Checkpoints.capacity() * sizeof(size_t);
  for (const auto& block : FBlocks) {
    if (block) bytes += BlockRows * sizeof(TRowRef);
  }
  for (const TOwnedRow& cells : FOwned) {
    bytes += cells.capacity() * sizeof(TOwnedRow::value_type);
    for (const TCellText& cell : cells) bytes += cell.HeapBytes();
  }
  return bytes;
}
