// Build tool: writes the program's icon as files, each in the form its name
// ends with: for the desktop's icon theme a PNG of its 32 x 32 pixels and an
// SVG of the same pixels, which scales to any size with sharp edges; for the
// Windows executable's resources an icon file (.ico).
// Usage: kelvane_icon_files <output.png|.svg|.ico>...

#include <QColor>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <cstring>

#include "app/AppIcon.h"
#include "app/IcoFile.h"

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

bool WriteBytes(const char* path, const QByteArray& bytes) {
  QFile file(QFile::decodeName(path));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
         file.flush();
}

bool EndsWith(const char* text, const char* end) {
  size_t n = std::strlen(text), m = std::strlen(end);
  return n >= m && std::strcmp(text + n - m, end) == 0;
}

bool WriteIcon(const char* path) {
  const QImage icon = KelvaneIconImage();
  if (EndsWith(path, ".png"))
    return icon.save(QFile::decodeName(path), "PNG");
  if (EndsWith(path, ".svg")) return WriteBytes(path, SvgOf(icon).toUtf8());
  if (EndsWith(path, ".ico")) return WriteBytes(path, IcoFileOf(icon));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output.png|.svg|.ico>...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (!WriteIcon(argv[i])) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i]);
      return 1;
    }
  }
  return 0;
}
