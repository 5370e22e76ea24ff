#pragma once
// Grid text of the cells of one row, handed to a sink piece by piece, so that
// one rule serves the writer, the size of a text before it is written, and
// the rows that a paste or cut writes again. A row that is a line of a text
// gives its cells in one piece, separators and all.
//
// A sink has Append(bytes) and Repeat(byte, count).

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "grid/CellStore.h"
#include "grid/GridText.h"

namespace RowText {

// Counts the bytes.
struct TSizeSink {
  uint64_t Bytes = 0;
  void Append(std::string_view bytes) { Bytes += bytes.size(); }
  void Repeat(char, uint64_t count) { Bytes += count; }
};

// Appends to a string.
struct TStringSink {
  std::string& Out;
  void Append(std::string_view bytes) { Out.append(bytes); }
  void Repeat(char byte, uint64_t count) {
    if (count > 0) Out.append(static_cast<size_t>(count), byte);
  }
};

// Writes to memory that is known to have room.
struct TMemorySink {
  char* At;
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(At, bytes.data(), bytes.size());
    At += bytes.size();
  }
  void Repeat(char byte, uint64_t count) {
    std::memset(At, byte, static_cast<size_t>(count));
    At += count;
  }
};

// How many tabs follow a line's span of cells when `count` cells are
// written: the last one's where it is missing, and with `pad` one for each
// empty cell up to `count`.
inline uint64_t TabsAfter(const GridText::TCellSpan& span, uint64_t count,
                          bool pad) {
  return (span.Closed ? 0 : 1) + (pad ? count - span.Cells : 0);
}

// Writes the cells left..right of the row, each followed by the separator.
// With `pad` false nothing is written past the row's last cell that holds
// text (the cells there are empty anyway). Returns whether any cell written
// holds text.
template <class TSink>
bool WriteCells(const TCellStore& store, int32_t row, int64_t left,
                int64_t right, char separator, bool pad, TSink& out) {
  if (right < left) return false;
  std::string_view line;
  if (separator == GridText::Tab && store.RowLine(row, line)) {
    const uint64_t count = static_cast<uint64_t>(right - left) + 1;
    GridText::TCellSpan span = GridText::CellSpan(
        line, GridText::Tab, static_cast<size_t>(left), count);
    out.Append(span.Bytes);
    out.Repeat(GridText::Tab, TabsAfter(span, count, pad));
    return span.HoldsText();
  }
  int64_t col = left;
  bool text = false;
  store.ForEachCell(row, [&](int32_t c, std::string_view cell) {
    if (c < left || c > right) return;
    out.Repeat(separator, static_cast<uint64_t>(c - col));
    out.Append(cell);
    out.Repeat(separator, 1);
    col = int64_t(c) + 1;
    text = true;
  });
  if (pad) out.Repeat(separator, static_cast<uint64_t>(right - col + 1));
  return text;
}

// At least as many bytes as WriteCells writes for the same cells, had
// without cutting a line into cells, so that a text's memory can be taken
// before it is written in one pass. Pages of memory that are never written
// to cost nothing.
inline uint64_t CellsBound(const TCellStore& store, int32_t row, int64_t left,
                           int64_t right, char separator, bool pad) {
  if (right < left) return 0;
  const uint64_t padding = pad ? static_cast<uint64_t>(right - left) + 1 : 0;
  std::string_view line;
  if (separator == GridText::Tab && store.RowLine(row, line))
    return line.size() + 1 + padding;  // one separator may close the line
  TSizeSink size;
  WriteCells(store, row, left, right, separator, pad, size);
  return size.Bytes;
}

}  // namespace RowText
