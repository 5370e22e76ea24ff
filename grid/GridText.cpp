#include "grid/GridText.h"

#include <cstdint>

namespace GridText {

size_t CellCount(std::string_view line, char separator) {
  if (line.empty()) return 0;
  size_t count = 0;
  const char* p = line.data();
  const char* end = p + line.size();
  while (const void* hit = std::memchr(p, separator, end - p)) {
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return p < end ? count + 1 : count;
}

size_t CountByte(std::string_view text, char byte) {
  // Eight bytes at a time: a byte of x is zero exactly where the text
  // matches; each such byte leaves a 1 in its lane, and a multiply adds the
  // eight lanes up in the top byte.
  constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t Ones = 0x0101010101010101ull;
  const uint64_t pattern = Ones * static_cast<unsigned char>(byte);
  const char* p = text.data();
  size_t n = text.size();
  size_t count = 0;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    uint64_t x = word ^ pattern;
    uint64_t zeros = ~(((x & Low7) + Low7) | x | Low7) >> 7;
    count += static_cast<size_t>((zeros * Ones) >> 56);
  }
  for (; n > 0; ++p, --n) count += *p == byte;
  return count;
}

bool IsWrittenRow(std::string_view line, const char* textEnd, size_t cells) {
  const char* end = line.data() + line.size();
  return textEnd - end >= 2 && end[0] == '\r' && end[1] == '\n' &&
         !line.empty() && line.back() == Tab && CountByte(line, Tab) == cells;
}

std::string_view CellAt(std::string_view line, char separator, size_t k) {
  TCellReader cells(line, separator);
  std::string_view cell;
  for (size_t i = 0; cells.Next(cell); ++i) {
    if (i == k) return cell;
  }
  return {};
}

}  // namespace GridText
