#pragma once
// Measures single lines of cell text in pixels. The cell grid splits text
// into lines and applies the fitting rules; the measurer only knows fonts.

#include <cstdint>
#include <string_view>

#include "grid/TextEncoding.h"

enum class TCellFont { Grid, Heading };

class TTextMeasurer {
 public:
  virtual ~TTextMeasurer() = default;
  // Width of one line (it holds no CR or LF), ampersands as ordinary
  // characters, its bytes decoded in the encoding as they are drawn.
  // A line wider than an int can hold measures as INT_MAX, never wrapped.
  virtual int LineWidth(TCellFont font, std::string_view line,
                        TTextEncoding encoding) = 0;
  virtual int LineHeight(TCellFont font) = 0;
  // A shortcut for plain ASCII (the same bytes in every encoding), so that
  // fitting millions of cells needs no call per cell: the advance of every byte
  // below 0x80 in 1/64 pixel, such that an ASCII line measures (sum of its
  // advances + 32) / 64, rounded down. Null when the measurer offers none.
  virtual const int32_t* AsciiAdvances(TCellFont /*font*/) { return nullptr; }

  // A line's width from the sum of its advances in 1/64 pixel: rounded
  // once, half up. Measurers and fitting from the ASCII table agree on it.
  static int64_t PixelsOfAdvances(int64_t sixtyfourths) {
    return (sixtyfourths + 32) >> 6;
  }
};
