/*
 * Stores a grid's cell text compactly. Each row has one reference in blocks that are made only
 * when needed: zero for an empty row, the packed position and length of a line inside one of the
 * kept texts, an index into the long lines and their checkpoints, or, with OwnedBit set, an index
 * into a row of owned cells sorted by column. The kept texts sit at separate stretches of one
 * offset space, sorted by start, so a position alone finds its text. Reading a cell splits the
 * row's line at tabs; the first change to a line row turns it into owned cells, and emptying its
 * last cell frees the row again.
 */
#include "grid/CellStore.h"

#include <algorithm>
#include <cstring>

namespace {

// Owned rows are sorted by column, so this returns the cell of that column or the place where it
// would be inserted.
template <class TRow>
auto FindCell(TRow& cells, int32_t col) {
  return std::lower_bound(
      cells.begin(), cells.end(), col,
      [](const TCellText& cell, int32_t c) { return cell.Col() < c; });
}

}  // namespace

TCellStore::TCellStore() = default;
TCellStore::~TCellStore() = default;

// Gives the last text whose Start is not above the position, so the position must be at or after
// the first text's start.
size_t TCellStore::ManyTextsAt(uint64_t position) const {
  auto after = std::upper_bound(
      FTexts.begin(), FTexts.end(), position,
      [](uint64_t at, const TText& text) { return at < text.Start; });
  return static_cast<size_t>(after - FTexts.begin()) - 1;
}

// Refs are passed by reference, so fn may rewrite a line row in place, as DropUnusedText does.
template <class F>
void TCellStore::ForEachLineRef(F&& fn) {
  for (auto& block : FBlocks) {
    if (!block) continue;
    for (size_t i = 0; i < BlockRows; ++i) {
      if (IsLine(block[i])) fn(block[i]);
    }
  }
}

// The row's high bits pick the block and its low bits pick the slot; a new block is
// value-initialised, so all of its rows start empty.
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
    // Checkpoint i is where cell (i + 1) * CellsPerCheckpoint starts. With col = 2 *
    // CellsPerCheckpoint + 3, passed is 2, the search starts at checkpoints[1], and col becomes 3.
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

// Reuses a freed owned row first. A line keeps only its non-empty cells, because Get reads a
// missing column as empty.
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
  if (slot != 0) {  // a line of a text becomes its own cells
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

// Two cases change nothing and cost no memory: emptying a cell of an empty row, and writing the
// same text into a line row.
void TCellStore::Set(int32_t col, int32_t row, std::string_view text) {
  TRowRef ref = Ref(row);
  if (ref == 0 && text.empty()) return;
  if (!(ref & OwnedBit) && ref != 0 && CellOfLine(ref, col) == text) return;
  TOwnedRow& cells = MakeOwned(row);
  auto it = FindCell(cells, col);
  bool found = it != cells.end() && it->Col() == col;
  if (text.empty()) {
    if (found) cells.erase(it);
    // Returns a row with no cells to zero, so it is empty again and its owned slot goes back on
    // the free list.
    if (cells.empty()) ClearRow(row);
  } else if (found) {
    it->Assign(text);
  } else {
    cells.emplace(it, col, text);
  }
}

// A line row owns nothing but its long-line checkpoints; the FLongLines entry itself stays where
// it is. Swapping with an empty vector frees the capacity, which clear would keep.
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
  FTexts.clear();
  FTexts.shrink_to_fit();
}

std::optional<uint64_t> TCellStore::AddText(TTextBuffer&& text) {
  if (text.Size == 0) return std::nullopt;  // no line to refer to
  // The first gap between the stretches of the texts kept that is large
  // enough.
  uint64_t start = 0;
  // Takes the first gap that fits. For texts at [0,100) and [300,400), a text of 150 bytes fails
  // the first test, then finds 300 - 100 = 200 free, and starts at 100.
  auto at = FTexts.begin();
  for (; at != FTexts.end(); ++at) {
    if (at->Start - start >= text.Size) break;
    start = at->Start + at->Bytes.Size;
  }
  if (start + text.Size > MaxOffset) return std::nullopt;
  FTexts.insert(at, TText{std::move(text), start});
  return start;
}

// Can only shorten the size recorded for the text that begins at start.
void TCellStore::TrimText(uint64_t start, size_t size) {
  for (TText& text : FTexts) {
    if (text.Start == start && size < text.Bytes.Size) text.Bytes.Size = size;
  }
}

bool TCellStore::SetRowLine(int32_t row, uint64_t position, size_t length) {
  if (length == 0) {
    ClearRow(row);
    return true;
  }
  // False when no kept text holds the whole line; the caller then sets the row's cells one by one.
  if (FTexts.empty() || position < FTexts.front().Start) return false;
  const TText& text = FTexts[TextAt(position)];
  if (position + length > text.Start + text.Bytes.Size) return false;
  if (length < LongLine) {
    if (position >= MaxOffset) return false;
    ClearRow(row);
    RefSlot(row) = (TRowRef(position) << LengthBits) | length;
    return true;
  }
  // For a long line, the length field holds the LongLine mark and the bits above it hold the index
  // into FLongLines.
  if (FLongLines.size() >= MaxOffset) return false;
  TLongLine line{position, length, {}};
  const char* start = text.Bytes.Data.get() + (position - text.Start);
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
  Release(slot);
  slot = (TRowRef(FLongLines.size() - 1) << LengthBits) | LongLine;
  return true;
}

// Gives the first row at or after row that has any reference, or INT64_MAX when no later row has
// one.
int64_t TCellStore::RowWithTextFrom(int64_t row) const {
  // Blocks never given text are passed over whole.
  size_t block = static_cast<size_t>(row) >> BlockBits;
  size_t i = static_cast<size_t>(row) & (BlockRows - 1);
  for (; block < FBlocks.size(); ++block, i = 0) {
    if (!FBlocks[block]) continue;
    for (; i < BlockRows; ++i) {
      if (FBlocks[block][i] != 0) return int64_t((block << BlockBits) | i);
    }
  }
  return INT64_MAX;
}

// Touches one row in each block. The last call covers a block the stepping skips: with BlockRows
// B, top = B - 1 and bottom = B, the loop stops after row B - 1, and RefSlot(bottom) makes block
// 1.
void TCellStore::ReserveRows(int32_t top, int32_t bottom) {
  for (int64_t row = top; row <= bottom; row += BlockRows)
    RefSlot(static_cast<int32_t>(row));
  if (bottom >= top) RefSlot(bottom);
}

void TCellStore::DropUnusedText() {
  if (FTexts.empty()) return;
  // What rows still refer to in each text, a row end counted after each line
  // as a copy will hold one.
  std::vector<uint64_t> used(FTexts.size(), 0);
  // With a one-byte row end, rows using lines of 99 and 49 bytes in a 1000-byte text count 150
  // bytes, which is less than half, so that text is copied.
  ForEachLineRef([&](TRowRef ref) {
    used[TextAt(PositionOf(ref))] += LengthOf(ref) + GridText::RowEnd.size();
  });
  // Texts less than half in use are copied down to their lines in use, each
  // followed by a row end as the writer would put it, at the same start.
  std::vector<TTextBuffer> copies(FTexts.size());
  try {
    for (size_t i = 0; i < FTexts.size(); ++i) {
      if (used[i] > 0 && used[i] * 2 < FTexts[i].Bytes.Size)
        copies[i] = TTextBuffer::Allocate(used[i]);
    }
  } catch (const std::bad_alloc&) {
    // On failure no text is compacted, so every reference stays valid and only the unused texts
    // are dropped.
    for (TTextBuffer& copy : copies) copy = TTextBuffer();  // only free, then
  }
  ForEachLineRef([&](TRowRef& ref) {
    size_t i = TextAt(PositionOf(ref));
    TTextBuffer& copy = copies[i];
    if (!copy.Data) return;
    std::string_view line = Line(ref);
    char* out = copy.Data.get() + copy.Size;
    std::memcpy(out, line.data(), line.size());
    std::memcpy(out + line.size(), GridText::RowEnd.data(),
                GridText::RowEnd.size());
    // Each copy keeps its text's start and is smaller than it, so the new positions stay inside
    // the text's old stretch and clear of every other text.
    const uint64_t position = FTexts[i].Start + copy.Size;
    if (IsLong(ref))
      FLongLines[ref >> LengthBits].Position = position;
    else
      ref = (TRowRef(position) << LengthBits) | line.size();
    copy.Size += line.size() + GridText::RowEnd.size();
  });
  // Texts that no row refers to are dropped here; the order by start is kept.
  std::vector<TText> kept;
  kept.reserve(FTexts.size());
  for (size_t i = 0; i < FTexts.size(); ++i) {
    if (used[i] == 0) continue;
    if (copies[i].Data) FTexts[i].Bytes = std::move(copies[i]);
    kept.push_back(std::move(FTexts[i]));
  }
  FTexts.swap(kept);
}

// Counts vector capacities, plus each text's recorded Size rather than its allocation, so the
// result is an estimate.
size_t TCellStore::MemoryBytes() const {
  size_t bytes = FTexts.capacity() * sizeof(TText) +
                 FBlocks.capacity() * sizeof(FBlocks[0]) +
                 FOwned.capacity() * sizeof(TOwnedRow) +
                 FFreeOwned.capacity() * sizeof(size_t) +
                 FLongLines.capacity() * sizeof(TLongLine);
  for (const TLongLine& line : FLongLines)
    bytes += line.Checkpoints.capacity() * sizeof(size_t);
  for (const TText& text : FTexts) bytes += text.Bytes.Size;
  for (const auto& block : FBlocks) {
    if (block) bytes += BlockRows * sizeof(TRowRef);
  }
  for (const TOwnedRow& cells : FOwned) {
    bytes += cells.capacity() * sizeof(TOwnedRow::value_type);
    for (const TCellText& cell : cells) bytes += cell.HeapBytes();
  }
  return bytes;
}
