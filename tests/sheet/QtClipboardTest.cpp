// The desktop clipboard as grid text sees it.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "sheet/QtClipboard.h"

// Both types must be registered metatypes to serve as columns of test data.
Q_DECLARE_METATYPE(TTextEncoding)
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {
// Appends the NUL that a clipboard block ends with, so Block("a\tb\t\r\n", 6) is 7 bytes. The size
// must equal the length of the text.
std::string Block(const char* text, size_t size) {
  return std::string(text, size) + '\0';
}
}  // namespace

class TQtClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void RoundTrip_data();
  void RoundTrip();
  void TextFromOtherPrograms_data();
  void TextFromOtherPrograms();
  void NothingOnTheClipboard();
  void AHandedOverBlockIsKeptNotCopied();
  void TextReadStaysWhileTheClipboardChanges();
  void ProgramsGetBytesOfTheirOwn();
};

// Each row gives the encoding that the clipboard is set to, the block put with its NUL, and the
// text that the desktop clipboard should then hold.
void TQtClipboardTest::RoundTrip_data() {
  QTest::addColumn<TTextEncoding>("encoding");
  QTest::addColumn<std::string>("block");
  QTest::addColumn<QString>("desktopText");

  const TTextEncoding utf8 = TTextEncoding::Utf8,
                      legacy = TTextEncoding::Windows1252;
  QTest::newRow("grid text") << utf8 << Block("a\tb\t\r\n", 6) << "a\tb\t\r\n";
  QTest::newRow("UTF-8") << utf8 << Block("\xc3\xa9\t\r\n", 5)
                         << QString::fromUtf8("\xc3\xa9\t\r\n");
  // The desktop text is whatever QString::fromUtf8 makes of these bytes, yet Get is still expected
  // to return the very bytes that were put.
  QTest::newRow("bytes that are no UTF-8")
      << utf8 << Block("\xff\xe9\t\r\n", 5)
      << QString::fromUtf8("\xff\xe9\t\r\n");
  QTest::newRow("empty") << utf8 << Block("", 0) << "";
  QTest::newRow("Windows-1252") << legacy << Block("caf\xe9\t\x80\t\r\n", 9)
                                << QString::fromUtf8("caf\u00e9\t\u20ac\t\r\n");
  QTest::newRow("Windows-1252, undefined bytes")
      << legacy << Block("\x81\x9d\t\r\n", 5)
      << QString::fromUtf8("\u0081\u009d\t\r\n");
}

// Checks both directions: what the desktop sees after Put and Close, and that a fresh Open
// followed by Get returns the block with its NUL.
void TQtClipboardTest::RoundTrip() {
  QFETCH(TTextEncoding, encoding);
  QFETCH(std::string, block);
  TQtClipboard clipboard;
  clipboard.SetEncoding(encoding);
  QVERIFY(clipboard.Open());
  QVERIFY(clipboard.Put(TClipboardFormat::CF_TEXT, block));
  clipboard.Close();
  QTEST(QGuiApplication::clipboard()->text(),
        "desktopText");  // without the NUL
  QVERIFY(clipboard.Open());
  QCOMPARE(clipboard.Get(TClipboardFormat::CF_TEXT), block);
}

// The refused column holds the code of a character that the encoding cannot hold, or 0 when
// nothing is refused.
void TQtClipboardTest::TextFromOtherPrograms_data() {
  QTest::addColumn<TTextEncoding>("encoding");
  QTest::addColumn<QString>("desktopText");
  QTest::addColumn<std::optional<std::string>>("block");
  QTest::addColumn<uint>("refused");

  const TTextEncoding utf8 = TTextEncoding::Utf8,
                      legacy = TTextEncoding::Windows1252;
  const QString text = QString::fromUtf8("x\u00e9\u20ac\ty\n");
  const QString han = QString::fromUtf8("x\ty\u4e2d\n");
  QTest::newRow("UTF-8") << utf8 << text
                         << std::optional(
                                Block("x\xc3\xa9\xe2\x82\xac\ty\n", 9))
                         << 0u;
  QTest::newRow("UTF-8 holds any character")
      << utf8 << han << std::optional(Block("x\ty\xe4\xb8\xad\n", 7)) << 0u;
  QTest::newRow("Windows-1252")
      << legacy << text << std::optional(Block("x\xe9\x80\ty\n", 6)) << 0u;
  QTest::newRow("Windows-1252 refuses the whole text")
      << legacy << han << std::optional<std::string>() << 0x4e2du;
}

void TQtClipboardTest::TextFromOtherPrograms() {
  QFETCH(TTextEncoding, encoding);
  QFETCH(QString, desktopText);
  QGuiApplication::clipboard()->setText(desktopText);
  TQtClipboard clipboard;
  clipboard.SetEncoding(encoding);
  QVERIFY(clipboard.Open());
  QTEST(clipboard.Get(TClipboardFormat::CF_TEXT), "block");
  QTEST(uint(clipboard.Refused()), "refused");
}

// A clipboard that holds only image data yields nullopt, which is not the same as an empty string.
void TQtClipboardTest::NothingOnTheClipboard() {
  auto* image = new QMimeData;
  image->setData("image/png", QByteArray("\x89PNG", 4));
  QGuiApplication::clipboard()->setMimeData(image);
  TQtClipboard clipboard;
  QVERIFY(clipboard.Open());
  QCOMPARE(clipboard.Get(TClipboardFormat::CF_TEXT), std::nullopt);
}

// Large enough to live in pages of its own, which go back to the system as
// soon as it is freed: a view that outlived it would fail at once.
std::string LargeBlock() {
  // Holds 8 MiB of 'x' with a tab at index 3 and a NUL last, so the desktop text starts "xxx\tx".
  std::string block(8 << 20, 'x');
  block[3] = '\t';
  block.back() = '\0';
  return block;
}

// PutBlock takes the string by move, and the Bytes of GetText must point at that same storage and
// leave out the trailing NUL.
void TQtClipboardTest::AHandedOverBlockIsKeptNotCopied() {
  std::string block = LargeBlock();
  const char* bytes = block.data();
  TQtClipboard clipboard;
  QVERIFY(clipboard.Open());
  QVERIFY(clipboard.PutBlock(TClipboardFormat::CF_TEXT, std::move(block)));
  std::optional<TClipboardText> text =
      clipboard.GetText(TClipboardFormat::CF_TEXT);
  QVERIFY(text);
  QCOMPARE(static_cast<const void*>(text->Bytes.data()),
           static_cast<const void*>(bytes));
  QCOMPARE(text->Bytes.size(), size_t(8 << 20) - 1);  // without the NUL
  QCOMPARE(QGuiApplication::clipboard()->text().left(5), QString("xxx\tx"));
}

// Another program's text replaces the clipboard, and then a string of the same size is allocated
// to fill any memory that was freed. Bytes must still equal the block, which fails if they view
// released storage.
void TQtClipboardTest::TextReadStaysWhileTheClipboardChanges() {
  const std::string block = LargeBlock();
  TQtClipboard clipboard;
  QVERIFY(clipboard.PutBlock(TClipboardFormat::CF_TEXT, std::string(block)));
  std::optional<TClipboardText> text =
      clipboard.GetText(TClipboardFormat::CF_TEXT);
  QVERIFY(text);
  QGuiApplication::clipboard()->setText("another program's text");
  const std::string meanwhile(block.size(), 'z');  // may reuse freed memory
  QVERIFY(text->Bytes == std::string_view(block).substr(0, block.size() - 1));
}

// Checks that the plain-text and grid-text formats both hold the block without its NUL, and that
// these QByteArrays stay intact after the clipboard changes and memory is reused.
void TQtClipboardTest::ProgramsGetBytesOfTheirOwn() {
  const std::string block = LargeBlock();
  TQtClipboard clipboard;
  QVERIFY(clipboard.PutBlock(TClipboardFormat::CF_TEXT, std::string(block)));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  QVERIFY(data);
  QByteArray text = data->data("text/plain");
  QByteArray exact = data->data(TQtClipboard::GridTextMimeType);
  QGuiApplication::clipboard()->setText("another program's text");
  const std::string meanwhile(block.size(), 'z');  // may reuse freed memory
  const QByteArray expected(block.data(), qsizetype(block.size() - 1));
  QVERIFY(text == expected);
  QVERIFY(exact == expected);
}

QTEST_MAIN(TQtClipboardTest)
#include "QtClipboardTest.moc"
