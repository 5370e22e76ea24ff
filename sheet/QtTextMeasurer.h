#pragma once
// TQtTextMeasurer: measures lines of cell text in the grid's two fonts.
// Each character's advance is asked of the font once and cached (ASCII in a
// flat table, the rest in a hash) in the font engine's own unit, 1/64 pixel,
// so that sums are exact; a line's width is the sum of its characters'
// advances, rounded once. With kerning off in the fonts this agrees with
// what painting the line takes, and is far cheaper than shaping every line.

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <array>
#include <optional>

#include "grid/TextMeasurer.h"

class TQtTextMeasurer : public TTextMeasurer {
 public:
  TQtTextMeasurer();
  ~TQtTextMeasurer() override;

  // Replaces the font measured for one kind of cell; drops its cache.
  void SetFont(TCellFont which, const QFont& font);
  QFont Font(TCellFont which) const;

  int LineWidth(TCellFont font, std::string_view line,
                TTextEncoding encoding) override;
  int LineHeight(TCellFont font) override;
  const int32_t* AsciiAdvances(TCellFont font) override;

 private:
  struct TFontCache {
    explicit TFontCache(const QFont& font);
    int32_t Advance(char32_t ch);

    QFont Font;
    QFontMetricsF Metrics;
    int Height;
    std::array<int32_t, 128> Ascii;  // advances in 1/64 pixel
    // Two-byte characters (accented Latin, Greek, Cyrillic, …) in a flat
    // table, -1 until first asked; the rest in a hash.
    std::array<int32_t, 0x800> TwoByte;
    QHash<char32_t, int32_t> Other;
  };
  TFontCache& Cache(TCellFont which);

  std::optional<TFontCache> FGrid;
  std::optional<TFontCache> FHeading;
};
