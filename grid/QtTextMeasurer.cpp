/*
 * Measures line widths with Qt font metrics, summing advances in 1/64 pixel and rounding once at
 * the end. The grid font and the heading font each get a cache, built by SetFont or on first use
 * with a default QFont. A cache holds a table of ASCII advances filled up front and a map of other
 * characters filled as they are met. LineWidth adds table entries up to the first byte at or above
 * 0x80, then decodes the rest as UTF-8 through Qt.
 */
#include "grid/QtTextMeasurer.h"

#include <QFontMetrics>
#include <QString>
#include <cmath>

namespace {
int32_t Sixtyfourths(qreal pixels) {
  // Example: an advance of 7.5 pixels becomes 480.
  return static_cast<int32_t>(std::lround(pixels * 64));
}
}  // namespace

TQtTextMeasurer::TFontCache::TFontCache(const QFont& font)
    : Font(font), Metrics(font), Height(QFontMetrics(font).height()) {
  for (char32_t ch = 0; ch < Ascii.size(); ++ch)
    Ascii[ch] = Sixtyfourths(
        Metrics.horizontalAdvance(QChar(static_cast<char16_t>(ch))));
}

int32_t TQtTextMeasurer::TFontCache::Advance(char32_t ch) {
  auto found = Other.constFind(ch);
  if (found != Other.constEnd()) return *found;
  int32_t advance =
      Sixtyfourths(Metrics.horizontalAdvance(QString::fromUcs4(&ch, 1)));
  Other.insert(ch, advance);
  return advance;
}

TQtTextMeasurer::TQtTextMeasurer() = default;
TQtTextMeasurer::~TQtTextMeasurer() = default;

// Replacing the cache drops every advance measured with the old font.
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
  if (!cache) cache.emplace(QFont());
  return *cache;
}

int TQtTextMeasurer::LineWidth(TCellFont font, std::string_view line) {
  TFontCache& cache = Cache(font);
  int64_t width = 0;
  size_t at = 0;
  for (; at < line.size(); ++at) {
    unsigned char byte = static_cast<unsigned char>(line[at]);
    if (byte >= 0x80) break;
    width += cache.Ascii[byte];
  }
  if (at < line.size()) {
    // Past the first non-ASCII byte (a character boundary) the decoder of
    // the rest of the program decides what the bytes are, invalid ones too.
    QString rest = QString::fromUtf8(line.data() + at,
                                     static_cast<qsizetype>(line.size() - at));
    for (qsizetype i = 0; i < rest.size(); ++i) {
      // A surrogate pair is joined into one code point so that it is measured as one character.
      char32_t ch = rest[i].unicode();
      if (rest[i].isHighSurrogate() && i + 1 < rest.size() &&
          rest[i + 1].isLowSurrogate()) {
        ch = QChar::surrogateToUcs4(rest[i], rest[i + 1]);
        ++i;
      }
      width += ch < 0x80 ? cache.Ascii[ch] : cache.Advance(ch);
    }
  }
  // Example: a sum of 1000 gives (1000 + 32) >> 6 = 16 pixels, since 15.625 rounds up.
  return static_cast<int>((width + 32) >> 6);  // rounded once, half up
}

int TQtTextMeasurer::LineHeight(TCellFont font) { return Cache(font).Height; }
