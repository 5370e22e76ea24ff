#pragma once
// Measures single lines of cell text in pixels. The cell grid splits text
// into lines and applies the fitting rules; the measurer only knows fonts.

#include <string_view>

enum class TCellFont { Grid, Heading };

class TTextMeasurer {
 public:
  virtual ~TTextMeasurer() = default;
  // Width of one line (it holds no CR or LF), ampersands as ordinary
  // characters, bytes decoded as UTF-8.
  virtual int LineWidth(TCellFont font, std::string_view line) = 0;
  virtual int LineHeight(TCellFont font) = 0;
};
