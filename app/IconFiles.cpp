// Build tool: writes the program's icon for the desktop's icon theme, as a
// PNG of its 32 x 32 pixels and as an SVG of the same pixels, which scales
// to any size with sharp edges.
// Usage: kelvane_icon_files <output.png> <output.svg>

#include <QColor>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "app/AppIcon.h"

namespace {

// One rectangle for each run of equal pixels in a row; transparent pixels
// are left out (the icon has no others that are not opaque).
QString SvgOf(const QImage& icon) {
  const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
  QString svg;
  QTextStream out(&svg);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image.width()
      << "\" height=\"" << image.height() << "\" viewBox=\"0 0 "
      << image.width() << ' ' << image.height()
      << "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width();) {
      const QRgb pixel = image.pixel(x, y);
      int end = x + 1;
      while (end < image.width() && image.pixel(end, y) == pixel) ++end;
      if (qAlpha(pixel) != 0) {
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
            << "\" height=\"1\" fill=\"" << QColor(pixel).name() << "\"/>\n";
      }
      x = end;
    }
  }
  out << "</svg>\n";
  return svg;
}

bool WriteText(const char* path, const QString& text) {
  QFile file(QString::fromLocal8Bit(path));
  return file.open(QIODevice::WriteOnly) &&
         file.write(text.toUtf8()) == text.toUtf8().size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output.png> <output.svg>\n", argv[0]);
    return 2;
  }
  if (!KelvaneIconImage().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  if (!WriteText(argv[2], SvgOf(KelvaneIconImage()))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
