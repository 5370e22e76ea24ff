#include "grid/GridText.h"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t Ones = 0x0101010101010101ull;

// How many of the eight bytes at p match: a byte of x is zero exactly where
// the text matches; each such byte leaves a 1 in its lane, and a multiply
// adds the eight lanes up in the top byte.
size_t MatchesInWord(const char* p, uint64_t pattern) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  uint64_t x = word ^ pattern;
  uint64_t zeros = ~(((x & Low7) + Low7) | x | Low7) >> 7;
  return static_cast<size_t>((zeros * Ones) >> 56);
}

}  // namespace

size_t CountByte(std::string_view text, char byte) {
  const uint64_t pattern = Ones * static_cast<unsigned char>(byte);
  const char* p = text.data();
  size_t n = text.size();
  size_t count = 0;
  for (; n >= 8; p += 8, n -= 8) count += MatchesInWord(p, pattern);
  for (; n > 0; ++p, --n) count += *p == byte;
  return count;
}

size_t FindBytes(std::string_view text, char byte, size_t n, size_t& after) {
  // Many bytes at a time while the n-th match lies further on; from the
  // piece that holds it, byte by byte.
  size_t found = 0;
  size_t at = 0;
  if (n == 0) return 0;
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(byte);
  const __m128i one = _mm_set1_epi8(1);
  for (; at + 16 <= text.size(); at += 16) {
    __m128i piece =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    // 1 in each byte that matches; the sums of the two halves count them.
    __m128i sums =
        _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(piece, pattern), one),
                     _mm_setzero_si128());
    size_t inPiece = static_cast<size_t>(_mm_cvtsi128_si32(sums) +
                                         _mm_extract_epi16(sums, 4));
    if (found + inPiece >= n) {
      // One bit per match: drop those before the n-th, which is the lowest.
      unsigned matches = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(piece, pattern)));
      for (; found + 1 < n; ++found) matches &= matches - 1;
      after = at + static_cast<size_t>(__builtin_ctz(matches)) + 1;
      return n;
    }
    found += inPiece;
  }
#else
  const uint64_t pattern = Ones * static_cast<unsigned char>(byte);
  for (; at + 8 <= text.size(); at += 8) {
    size_t inWord = MatchesInWord(text.data() + at, pattern);
    if (found + inWord >= n) break;
    found += inWord;
  }
#endif
  for (; at < text.size(); ++at) {
    if (text[at] == byte && ++found == n) {
      after = at + 1;
      break;
    }
  }
  return found;
}

TCellSpan CellSpan(std::string_view line, char separator, size_t first,
                   size_t count) {
  size_t start = 0;
  if (first > 0 && FindBytes(line, separator, first, start) < first)
    return {line.substr(line.size()), 0, true};  // fewer cells than first
  std::string_view rest = line.substr(start);
  if (rest.empty() || count == 0) return {rest.substr(0, 0), 0, true};
  size_t length = 0;
  size_t separators = FindBytes(rest, separator, count, length);
  if (separators == count) return {rest.substr(0, length), count, true};
  // The line ends first; text after its last separator is one more cell.
  const bool closed = rest.back() == separator;
  return {rest, separators + (closed ? 0 : 1), closed};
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
