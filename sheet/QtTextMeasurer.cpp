/*
 * Turns a line of cell bytes into a pixel width by summing per-character advances, kept in 1/64
 * pixel, and rounding once at the end. Each of the two fonts has a TFontCache. Cache makes it with
 * a default QFont when SetFont has not been called for that font. ASCII advances are filled when
 * the cache is made and the rest on first use. Windows-1252 lines take one character per byte.
 * UTF-8 lines are decoded here until the first malformed sequence, and the codec decodes whatever
 * is left after it.
 */
#include "sheet/QtTextMeasurer.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "sheet/CellTextCodec.h"

namespace {
// Rounds to the nearest 1/64 pixel: 7.5 pixels gives 480, and 7.51 pixels gives 480.64, which
// rounds to 481.
int32_t Sixtyfourths(qreal pixels) {
  return static_cast<int32_t>(std::lround(pixels * 64));
}

// Decodes one well-formed UTF-8 sequence of two to four bytes; returns its
// length, or 0 when the bytes are not one (the caller then lets Qt's
// decoder decide, so that bad bytes measure as they are painted).
int DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& ch) {
  int length;
  char32_t least;
  // The lead byte fixes the length and the smallest value that length may encode. 0xC0 and 0xC1
  // are left out because they can only start overlong two-byte forms, and leads above 0xF4 would
  // pass U+10FFFF.
  if (*p >= 0xC2 && *p <= 0xDF) {
    length = 2, least = 0x80, ch = *p & 0x1F;
  } else if (*p >= 0xE0 && *p <= 0xEF) {
    length = 3, least = 0x800, ch = *p & 0x0F;
  } else if (*p >= 0xF0 && *p <= 0xF4) {
    length = 4, least = 0x10000, ch = *p & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the line is not decoded here.
  if (end - p < length) return 0;
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (p[i] & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 builds 0, which is below 0x800), values past U+10FFFF, and
  // UTF-16 surrogates.
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}
}  // namespace

TQtTextMeasurer::TFontCache::TFontCache(const QFont& font)
    : Font(font), Metrics(font), Height(QFontMetrics(font).height()) {
  // Ascii is filled whole at once. LineWidth indexes it by raw byte and AsciiAdvances hands out
  // the whole table, so no entry may be left unset.
  for (char32_t ch = 0; ch < Ascii.size(); ++ch)
    Ascii[ch] = Sixtyfourths(
        Metrics.horizontalAdvance(QChar(static_cast<char16_t>(ch))));
  // -1 marks an entry not yet asked of the font.
  TwoByte.fill(-1);
}

int32_t TQtTextMeasurer::TFontCache::Advance(char32_t ch) {
  // Characters below 0x800 use the flat table and the rest use the hash. Both fill on first ask,
  // so each character costs one font query per cache.
  if (ch < TwoByte.size()) {
    int32_t& cached = TwoByte[ch];
    if (cached < 0)
      cached =
          Sixtyfourths(Metrics.horizontalAdvance(QString::fromUcs4(&ch, 1)));
    return cached;
  }
  auto found = Other.constFind(ch);
  if (found != Other.constEnd()) return *found;
  int32_t advance =
      Sixtyfourths(Metrics.horizontalAdvance(QString::fromUcs4(&ch, 1)));
  Other.insert(ch, advance);
  return advance;
}

TQtTextMeasurer::TQtTextMeasurer() = default;
TQtTextMeasurer::~TQtTextMeasurer() = default;

// emplace builds a fresh TFontCache, which drops every advance cached for the old font.
void TQtTextMeasurer::SetFont(TCellFont which, const QFont& font) {
  (which == TCellFont::Heading ? FHeading : FGrid).emplace(font);
}

QFont TQtTextMeasurer::Font(TCellFont which) const {
  const std::optional<TFontCache>& cache =
      which == TCellFont::Heading ? FHeading : FGrid;
  return cache ? cache->Font : QFont();
}

TQtTextMeasurer::TFontCache& TQtTextMeasurer::Cache(TCellFont which) {
  std::optional<TFontCache>& cache =
      which == TCellFont::Heading ? FHeading : FGrid;
  // A font that was never set still measures, in a default QFont, so LineHeight and AsciiAdvances
  // have a cache to read.
  if (!cache) cache.emplace(QFont());
  return *cache;
}

// A line too wide for an int (a cell of hundreds of MB) measures as the
// widest there is, never as a wrapped, negative width.
static int SaturatedPixels(int64_t sixtyfourths) {
  return static_cast<int>(
      std::min<int64_t>(TTextMeasurer::PixelsOfAdvances(sixtyfourths),
                        std::numeric_limits<int>::max()));
}

int TQtTextMeasurer::LineWidth(TCellFont font, std::string_view line,
                               TTextEncoding encoding) {
  TFontCache& cache = Cache(font);
  int64_t width = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* end = p + line.size();
  // Windows-1252 maps one byte to one character, so no decoding state is needed.
  if (encoding == TTextEncoding::Windows1252) {
    for (; p < end; ++p)
      width += *p < 0x80 ? cache.Ascii[*p]
                         : cache.Advance(TextEncoding::Windows1252Char(*p));
    return SaturatedPixels(width);
  }
  while (p < end) {
    if (*p < 0x80) {
      width += cache.Ascii[*p++];
      continue;
    }
    char32_t ch;
    int length = DecodeUtf8(p, end, ch);
    // Stops at the first malformed sequence and leaves p on it for the fallback below.
    if (length == 0) break;
    width += cache.Advance(ch);
    p += length;
  }
  if (p < end) {
    // Bytes that are not UTF-8 measure as the characters they are drawn as.
    std::string_view rest(reinterpret_cast<const char*>(p),
                          static_cast<size_t>(end - p));
    CellTextCodec::ForEachChar(
        CellTextCodec::Decoded(rest, TTextEncoding::Utf8), [&](char32_t ch) {
          width += ch < 0x80 ? cache.Ascii[ch] : cache.Advance(ch);
          return true;
        });
  }
  return SaturatedPixels(width);
}

int TQtTextMeasurer::LineHeight(TCellFont font) { return Cache(font).Height; }

const int32_t* TQtTextMeasurer::AsciiAdvances(TCellFont font) {
  return Cache(font).Ascii.data();
}
