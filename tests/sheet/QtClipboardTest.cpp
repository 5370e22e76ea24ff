// The desktop clipboard as grid text sees it.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "sheet/QtClipboard.h"

namespace {
std::string Block(const char* text, size_t size) {
  return std::string(text, size) + '\0';
}
}  // namespace

class TQtClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void RoundTrip_data();
  void RoundTrip();
  void TextFromOtherPrograms();
  void NothingOnTheClipboard();
};

void TQtClipboardTest::RoundTrip_data() {
  QTest::addColumn<std::string>("block");
  QTest::addColumn<QString>("desktopText");

  QTest::newRow("grid text") << Block("a\tb\t\r\n", 6) << "a\tb\t\r\n";
  QTest::newRow("UTF-8") << Block("\xc3\xa9\t\r\n", 5)
                         << QString::fromUtf8("\xc3\xa9\t\r\n");
  QTest::newRow("bytes that are no UTF-8")
      << Block("\xff\xe9\t\r\n", 5) << QString::fromUtf8("\xff\xe9\t\r\n");
  QTest::newRow("empty") << Block("", 0) << "";
}

void TQtClipboardTest::RoundTrip() {
  QFETCH(std::string, block);
  TQtClipboard clipboard;
  QVERIFY(clipboard.Open());
  QVERIFY(clipboard.Put(TClipboardFormat::CF_TEXT, block));
  clipboard.Close();
  QTEST(QGuiApplication::clipboard()->text(),
        "desktopText");  // without the NUL
  QVERIFY(clipboard.Open());
  QCOMPARE(clipboard.Get(TClipboardFormat::CF_TEXT), block);
}

void TQtClipboardTest::TextFromOtherPrograms() {
  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\xc3\xa9\ty\n"));
  TQtClipboard clipboard;
  QVERIFY(clipboard.Open());
  QCOMPARE(clipboard.Get(TClipboardFormat::CF_TEXT),
           Block("x\xc3\xa9\ty\n", 6));
}

void TQtClipboardTest::NothingOnTheClipboard() {
  auto* image = new QMimeData;
  image->setData("image/png", QByteArray("\x89PNG", 4));
  QGuiApplication::clipboard()->setMimeData(image);
  TQtClipboard clipboard;
  QVERIFY(clipboard.Open());
  QCOMPARE(clipboard.Get(TClipboardFormat::CF_TEXT), std::nullopt);
}

QTEST_MAIN(TQtClipboardTest)
#include "QtClipboardTest.moc"
