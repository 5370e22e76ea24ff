// The program's icon as an icon file: what Qt's own reader of such files
// reads from it is the same picture, transparency included.

#include <QtTest>

#include "app/AppIcon.h"
#include "app/IcoFile.h"

class TIcoFileTest : public QObject {
  Q_OBJECT

 private slots:
  void readsBackAsTheSamePicture() {
    const QImage icon = KelvaneIconImage();
    // A corner of full transparency and an odd width, where the mask's
    // rows need their padding.
    QImage odd(33, 5, QImage::Format_ARGB32);
    odd.fill(qRgba(10, 200, 30, 255));
    odd.setPixel(0, 0, qRgba(0, 0, 0, 0));
    odd.setPixel(32, 4, qRgba(0, 0, 0, 0));
    for (const QImage& image : {icon, odd}) {
      QByteArray file = IcoFileOf(image);
      QImage read = QImage::fromData(file, "ICO");
      QCOMPARE(read.size(), image.size());
      const auto format = QImage::Format_ARGB32_Premultiplied;
      QCOMPARE(read.convertToFormat(format), image.convertToFormat(format));
    }
    QCOMPARE(QByteArray(IcoFileOf(icon).left(8)),
             QByteArray("\0\0\1\0\1\0\x20\x20", 8));  // one picture, 32 x 32
  }
};

QTEST_MAIN(TIcoFileTest)
#include "IcoFileTest.moc"
