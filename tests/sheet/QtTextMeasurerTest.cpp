// The cached measurer against Qt's own measuring of whole lines.

#include <QFontMetricsF>
#include <QTest>
#include <climits>
#include <cmath>

#include "sheet/QtTextMeasurer.h"
#include "sheet/SheetGrid.h"

// Registered so that the encoding can be a column of test data.
Q_DECLARE_METATYPE(TTextEncoding)

class TQtTextMeasurerTest : public QObject {
  Q_OBJECT

 private slots:
  void AgreesWithWholeLines_data();
  void AgreesWithWholeLines();
  void FittingUsesTheGridFonts();
  void ALoadedFileFitsAsCellByCell();
  void ALineTooWideForAnIntMeasuresAsTheWidest();
};

// Each row gives one line of bytes and the encoding that the grid must end up with for it.
void TQtTextMeasurerTest::AgreesWithWholeLines_data() {
  QTest::addColumn<std::string>("line");
  QTest::addColumn<TTextEncoding>("encoding");
  const TTextEncoding utf8 = TTextEncoding::Utf8,
                      legacy = TTextEncoding::Windows1252;
  QTest::newRow("ASCII") << std::string("The quick brown fox, 12345.") << utf8;
  // Ampersands must measure as plain characters, as horizontalAdvance measures them, and not as
  // mnemonic markers.
  QTest::newRow("ampersands") << std::string("&File && more") << utf8;
  // With kerning off in the grid fonts (checked below), the advance of the whole line carries no
  // pair adjustments to miss.
  QTest::newRow("pairs that kern")
      << std::string("AVATAR WAVE To Ty LT") << utf8;
  QTest::newRow("Latin-1 letters") << std::string(
                                          "\xc3\x84\xc3\xb6\xc3\xbc fa\xc3\xa7"
                                          "ade")
                                   << utf8;
  QTest::newRow("outside the BMP") << std::string(
                                          "a\xf0\x9d\x84\x9e"
                                          "b")
                                   << utf8;
  QTest::newRow("bytes that are no UTF-8") << std::string(
                                                  "ab\xff\xfe"
                                                  "cd")
                                           << utf8;
  QTest::newRow("long") << std::string(2000, 'm') << utf8;
  QTest::newRow("Windows-1252 letters") << std::string(
                                               "\xc4\xf6\xfc fa\xe7"
                                               "ade \x80\x8a\x9f")
                                        << legacy;
  QTest::newRow("Windows-1252, undefined bytes") << std::string(
                                                        "a\x81\x8d\x8f\x90\x9d"
                                                        "b")
                                                 << legacy;
}

void TQtTextMeasurerTest::AgreesWithWholeLines() {
  QFETCH(std::string, line);
  QFETCH(TTextEncoding, encoding);
  TSheetGrid grid;  // its fonts: kerning off
  // A load decides the encoding; a grid that no load filled is UTF-8 and
  // may hold any bytes.
  if (encoding == TTextEncoding::Utf8)
    grid.SetCells(0, 0, line);
  else
    grid.LoadCellsFromText(TTextBuffer::CopyOf(line));
  QCOMPARE(grid.Encoding(), encoding);
  // As painted: the characters that the grid draws for the bytes.
  const QString text = grid.DecodedCellText(0, 0);
  for (TCellFont which : {TCellFont::Grid, TCellFont::Heading}) {
    QFont font = which == TCellFont::Grid ? grid.font() : grid.HeadingFont();
    QVERIFY(!font.kerning());
    TQtTextMeasurer measurer;
    measurer.SetFont(which, font);
    // The measurer may differ from the rounded advance of the whole line by at most one pixel, for
    // each of the two fonts.
    int whole = static_cast<int>(
        std::lround(QFontMetricsF(font).horizontalAdvance(text)));
    const int measured = measurer.LineWidth(which, line, encoding);
    QVERIFY2(std::abs(measured - whole) <= 1,
             qPrintable(QString("%1 against %2").arg(measured).arg(whole)));
    // The height is compared with the integer QFontMetrics height, not the fractional one.
    QCOMPARE(measurer.LineHeight(which), QFontMetrics(font).height());
  }
}

// Column 1 fits the wider line "bbb" of its two-line cell, and column 2 fits its heading row in
// the heading font, each plus 4. Column 3 is empty and gets 0. The cell extent is two lines high
// plus 4.
void TQtTextMeasurerTest::FittingUsesTheGridFonts() {
  TSheetGrid grid;
  grid.SetCells(1, 1, "a\r\nbbb");
  grid.SetCells(2, 0, "heading text");
  grid.FitColumnWidths();
  QFontMetricsF metrics(grid.font());
  QCOMPARE(grid.ColWidths(1),
           std::lround(metrics.horizontalAdvance("bbb")) + 4);
  QCOMPARE(
      grid.ColWidths(2),
      std::lround(
          QFontMetricsF(grid.HeadingFont()).horizontalAdvance("heading text")) +
          4);
  QCOMPARE(grid.ColWidths(3), 0);
  QCOMPARE(grid.CellTextExtent(1, 1).Height,
           2 * QFontMetrics(grid.font()).height() + 4);
}

void TQtTextMeasurerTest::ALoadedFileFitsAsCellByCell() {
  // Enough rows for two bands of rows at once, with ASCII cells (fitted from
  // the advance table), other cells (measured whole) and empty ones, in the
  // heading row and column as well.
  const char* words[] = {"m",          "Wide WWW", "caf\xc3\xa9",
                         "",           "ab\xff",   "\xe4\xb8\xad\xe6\x96\x87",
                         "iiiiiiiiii", "A&B"};
  std::string text;
  for (int row = 0; row < 70000; ++row) {
    for (int col = 0; col < 5; ++col) {
      if (col > 0) text += '\t';
      // Example: row 0, column 1 picks word 5. The row / 1000 term shifts the pattern every
      // thousand rows, so different mixes of words land in each column.
      text += words[(row * 3 + col * 5 + row / 1000) % 8];
    }
    // Alternates \n and \r\n endings, so both kinds of line break are loaded.
    text += row % 2 ? "\r\n" : "\n";
  }
  TSheetGrid loaded;
  // The text has only five columns, so column 5 stays empty and must fit to width 0.
  loaded.SetColCount(6);
  loaded.LoadCellsFromText(TTextBuffer::CopyOf(text));
  loaded.FitColumnWidths();

  // Fitting each column alone must give the same width as fitting all columns at once.
  for (int32_t col = 0; col < loaded.ColCount(); ++col) {
    int32_t fitted = loaded.ColWidths(col);
    loaded.FitColumnWidth(col);
    QCOMPARE(fitted, loaded.ColWidths(col));
  }
  QVERIFY(loaded.ColWidths(1) > 0);
  QCOMPARE(loaded.ColWidths(5), 0);
}

void TQtTextMeasurerTest::ALineTooWideForAnIntMeasuresAsTheWidest() {
  // A large font reaches the limit with a line of a few MB, as an ordinary
  // one does with a cell of a few hundred.
  QFont font = TSheetGrid().font();
  font.setPixelSize(2000);
  TQtTextMeasurer measurer;
  measurer.SetFont(TCellFont::Grid, font);
  qreal advance = QFontMetricsF(font).horizontalAdvance('W');
  // fits is the count of 'W' whose total advance is 99% of INT_MAX. If the advance were 1500 px,
  // that would be 1,417,339 characters.
  size_t fits = static_cast<size_t>(INT_MAX / advance * 0.99);
  int width = measurer.LineWidth(TCellFont::Grid, std::string(fits, 'W'),
                                 TTextEncoding::Utf8);
  // A line just under the limit must measure near it, not wrap to a small or negative number.
  QVERIFY(width > INT_MAX / 2);
  // Twice that width exceeds INT_MAX and must saturate at INT_MAX.
  QCOMPARE(measurer.LineWidth(TCellFont::Grid, std::string(fits * 2, 'W'),
                              TTextEncoding::Utf8),
           INT_MAX);
  // Trailing non-ASCII bytes, which take a path other than the plain ASCII run, must also leave
  // the result at INT_MAX.
  QCOMPARE(measurer.LineWidth(TCellFont::Grid,
                              std::string(fits * 3, 'W') + "\xC3\xA9\xFF",
                              TTextEncoding::Utf8),
           INT_MAX);
}

QTEST_MAIN(TQtTextMeasurerTest)
#include "QtTextMeasurerTest.moc"
