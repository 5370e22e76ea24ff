#include "app/IcoFile.h"

namespace {

void Put16(QByteArray& out, uint16_t v) {
  out.append(char(v & 0xFF)).append(char(v >> 8));
}

void Put32(QByteArray& out, uint32_t v) {
  Put16(out, uint16_t(v & 0xFFFF));
  Put16(out, uint16_t(v >> 16));
}

}  // namespace

QByteArray IcoFileOf(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int width = image.width(), height = image.height();
  // Rows of the mask are padded to whole 32-bit words.
  const int maskRow = ((width + 31) / 32) * 4;
  const uint32_t imageBytes =
      40 + uint32_t(width) * height * 4 + uint32_t(maskRow) * height;

  QByteArray out;
  Put16(out, 0);  // the file's header: an icon file of one picture
  Put16(out, 1);
  Put16(out, 1);
  out.append(char(width & 0xFF)).append(char(height & 0xFF));  // 256 is 0
  out.append(char(0)).append(char(0));                         // no palette
  Put16(out, 1);                                               // planes
  Put16(out, 32);                                              // bits per pixel
  Put32(out, imageBytes);
  Put32(out, 6 + 16);  // where the picture starts

  // The picture: a bitmap header whose height counts the colours and the
  // mask, then both, bottom row first.
  Put32(out, 40);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height) * 2);
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; ++i) Put32(out, 0);  // no compression, no palette
  for (int y = height - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) Put32(out, row[x]);  // B, G, R, A in order
  }
  for (int y = height - 1; y >= 0; --y) {
    QByteArray mask(maskRow, '\0');
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x)
      if (qAlpha(row[x]) == 0)
        mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
    out.append(mask);
  }
  return out;
}
