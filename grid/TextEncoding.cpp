#include "grid/TextEncoding.h"

#include <cstring>

namespace {

// Bytes 80 to 9F of Windows-1252; the rest of the code page is Latin-1.
// The five bytes the code page leaves undefined keep their own value.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

namespace TextEncoding {

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Runs of ASCII, the bulk of most files, eight bytes at a time; then
    // straight to the first byte that is not ASCII.
    if (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (!(word & 0x8080808080808080u)) {
        p += 8;
        continue;
      }
      while (*p < 0x80) ++p;
    } else if (*p < 0x80) {
      ++p;
      continue;
    }
    // A sequence. The second byte's range excludes overlong forms,
    // surrogates and code points past U+10FFFF.
    const unsigned char lead = *p;
    int length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - p < length || p[1] < low || p[1] > high) return false;
    for (int i = 2; i < length; ++i)
      if (!IsContinuation(p[i])) return false;
    p += length;
  }
  return true;
}

TTextEncoding Detect(std::string_view text) {
  return IsValidUtf8(text) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

const char* Name(TTextEncoding encoding) {
  return encoding == TTextEncoding::Utf8 ? "UTF-8" : "Windows-1252";
}

char32_t Windows1252Char(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : byte;
}

int Windows1252Byte(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
  for (int i = 0; i < 32; ++i)
    if (Windows1252High[i] == ch) return 0x80 + i;
  return -1;
}

bool CanEncode(char32_t ch, TTextEncoding encoding) {
  if (encoding == TTextEncoding::Windows1252) return Windows1252Byte(ch) >= 0;
  return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

}  // namespace TextEncoding
