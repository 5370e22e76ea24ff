// The cached measurer against Qt's own measuring of whole lines.

#include <QFontMetricsF>
#include <QTest>
#include <cmath>

#include "sheet/QtTextMeasurer.h"
#include "sheet/SheetGrid.h"

class TQtTextMeasurerTest : public QObject {
  Q_OBJECT

 private slots:
  void AgreesWithWholeLines_data();
  void AgreesWithWholeLines();
  void FittingUsesTheGridFonts();
};

void TQtTextMeasurerTest::AgreesWithWholeLines_data() {
  QTest::addColumn<std::string>("line");
  QTest::newRow("ASCII") << std::string("The quick brown fox, 12345.");
  QTest::newRow("ampersands") << std::string("&File && more");
  QTest::newRow("pairs that kern") << std::string("AVATAR WAVE To Ty LT");
  QTest::newRow("Latin-1 letters") << std::string(
      "\xc3\x84\xc3\xb6\xc3\xbc fa\xc3\xa7"
      "ade");
  QTest::newRow("outside the BMP") << std::string(
      "a\xf0\x9d\x84\x9e"
      "b");
  QTest::newRow("bytes that are no UTF-8") << std::string(
      "ab\xff\xfe"
      "cd");
  QTest::newRow("long") << std::string(2000, 'm');
}

void TQtTextMeasurerTest::AgreesWithWholeLines() {
  QFETCH(std::string, line);
  TSheetGrid grid;  // its fonts: kerning off
  for (TCellFont which : {TCellFont::Grid, TCellFont::Heading}) {
    QFont font = which == TCellFont::Grid ? grid.font() : grid.HeadingFont();
    QVERIFY(!font.kerning());
    TQtTextMeasurer measurer;
    measurer.SetFont(which, font);
    QString text =
        QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    int whole = static_cast<int>(
        std::lround(QFontMetricsF(font).horizontalAdvance(text)));
    QVERIFY2(std::abs(measurer.LineWidth(which, line) - whole) <= 1,
             qPrintable(QString("%1 against %2")
                            .arg(measurer.LineWidth(which, line))
                            .arg(whole)));
    QCOMPARE(measurer.LineHeight(which), QFontMetrics(font).height());
  }
}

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

QTEST_MAIN(TQtTextMeasurerTest)
#include "QtTextMeasurerTest.moc"
