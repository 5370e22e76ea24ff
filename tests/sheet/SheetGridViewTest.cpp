// What the grid shows: colours of headings, selection and current cell,
// grid lines and text; scrolling of very large grids; deferred view work.

#include <QImage>

#include "GridFixture.h"

namespace {
const QColor Silver(192, 192, 192);
const QColor DarkGrey(128, 128, 128);

// The snapshot of what the grid's viewport shows, painted afresh now.
QImage Shot(TSheetGrid& grid) { return grid.viewport()->grab().toImage(); }

// What the screen shows of the viewport: the window as last painted, so a
// view that changed without a repaint shows its stale picture here.
QImage OnScreen(TSheetGrid& grid) {
  QWidget* window = grid.window();
  const QRect viewport(grid.viewport()->mapTo(window, QPoint(0, 0)),
                       grid.viewport()->size());
  return window->screen()
      ->grabWindow(window->winId())
      .copy(viewport)
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Colours compared by their red, green and blue alone.
QColor Rgb(const QColor& color) { return QColor(color.rgb()); }
QColor At(const QImage& image, QPoint at) { return Rgb(image.pixelColor(at)); }

// True when some pixel inside the rectangle has the colour.
bool Holds(const QImage& image, const QRect& rect, const QColor& color) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixel(x, y) == color.rgb()) return true;
  return false;
}

// True when some pixel inside the rectangle is dark, as text is.
bool HoldsText(const QImage& image, const QRect& rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y).lightness() < 96) return true;
  return false;
}
}  // namespace

class TSheetGridViewTest : public QObject {
  Q_OBJECT

 private slots:
  void Colours_data();
  void Colours();
  void Text();
  void Windows1252Text();
  void HugeGridScrolls();
  void EveryScrollRepaints_data();
  void EveryScrollRepaints();
  void CountGrowthIsDeferred();
  void ThumbFollowedOnRelease();
  void FixedCountChangeGoesTopLeft();
  void ZeroWidthColumnsTakeNoRoom();
  void LargePasteAndCutShowTheirCells_data();
  void LargePasteAndCutShowTheirCells();
};

void TSheetGridViewTest::Colours_data() {
  QTest::addColumn<QColor>("base");
  QTest::addColumn<QColor>("lines");
  QTest::newRow("window colour") << QColor(Qt::white) << Silver;
  QTest::newRow("silver window colour") << Silver << DarkGrey;
}

void TSheetGridViewTest::Colours() {
  QFETCH(QColor, base);
  TGridFixture grid(6, 6);
  QPalette palette = grid.Grid().palette();
  palette.setColor(QPalette::Base, base);
  grid.Grid().setPalette(palette);
  grid.GoTo(1, 1);
  grid.Key(Qt::Key_Right, Qt::ShiftModifier);
  grid.Key(Qt::Key_Down, Qt::ShiftModifier);  // (1,1)-(2,2), current (2,2)
  QImage image = Shot(grid.Grid());

  const QColor button = Rgb(palette.color(QPalette::Button));
  const QColor highlight = Rgb(palette.color(QPalette::Highlight));
  const QRect heading = grid.RectOf(0, 3), selected = grid.RectOf(1, 1),
              current = grid.RectOf(2, 2), plain = grid.RectOf(3, 3);
  QCOMPARE(At(image, heading.center()), button);
  QCOMPARE(At(image, heading.topLeft()),
           Rgb(palette.color(QPalette::Light)));  // raised edge
  QCOMPARE(At(image, heading.bottomRight()),
           Rgb(palette.color(QPalette::Dark)));
  QCOMPARE(At(image, selected.center()), highlight);
  QCOMPARE(At(image, current.center()), highlight);
  // The dotted focus rectangle inverts every other pixel of the edge.
  const QColor inverted(~highlight.rgb() & 0xffffff);
  QVERIFY(Holds(image, QRect(current.left(), current.top(), current.width(), 1),
                inverted));
  QVERIFY(!Holds(image, selected, inverted));
  QCOMPARE(At(image, plain.center()), base);
  QCOMPARE(At(image, grid.RectOf(0, 0).bottomRight() + QPoint(1, 0)),
           QColor(Qt::black));
  QCOMPARE(At(image, heading.bottomLeft() + QPoint(0, 1)), QColor(Qt::black));
  QTEST(At(image, plain.topRight() + QPoint(1, 0)), "lines");
  QTEST(At(image, plain.bottomLeft() + QPoint(2, 1)), "lines");
  QCOMPARE(At(image, grid.RectOf(5, 5).bottomRight() + QPoint(5, 5)),
           base);  // past the grid
}

void TSheetGridViewTest::Text() {
  TGridFixture grid(6, 6);
  grid.Put(3, 3, "WWWWWWWWWWWWWWWWWWWWWWWW");  // wider than the cell
  grid.Put(2, 2, "W\r\nW");
  grid.Put(0, 3, "H");
  grid.GoTo(2, 2);
  grid.Settle();
  QImage image = Shot(grid.Grid());
  const QRect plain = grid.RectOf(3, 3), current = grid.RectOf(2, 2);
  QVERIFY(HoldsText(image, plain.adjusted(2, 2, -2, -2)));
  // Inset by 2 pixels, clipped to the cell.
  QVERIFY(
      !HoldsText(image, QRect(plain.left(), plain.top(), plain.width(), 2)));
  QVERIFY(!HoldsText(image,
                     QRect(plain.right() - 1, plain.top(), 2, plain.height())));
  QVERIFY(!HoldsText(image, grid.RectOf(4, 3)));
  QVERIFY(Holds(image, current.adjusted(2, 2, -2, -2),
                Qt::white));  // selected: white text
  QVERIFY(HoldsText(image, grid.RectOf(0, 3).adjusted(2, 2, -2, -2)));
}

void TSheetGridViewTest::Windows1252Text() {
  // The same characters drawn from either encoding's bytes give the same
  // picture and the same fitted width; the editor shows them too.
  TGridFixture legacy(6, 6), utf8(6, 6);
  legacy.Load("h\t\r\nh\tcaf\xE9 \x80 \x9F\r\n");
  utf8.Load("h\t\r\nh\tcaf\xC3\xA9 \xE2\x82\xAC \xC5\xB8\r\n");
  QCOMPARE(legacy.Grid().Encoding(), TTextEncoding::Windows1252);
  const QString shown = QString::fromUtf8("caf\u00e9 \u20ac \u0178");
  QCOMPARE(legacy.Grid().DecodedCellText(1, 1), shown);
  for (TGridFixture* grid : {&legacy, &utf8}) {
    grid->Grid().FitColumnWidths();
    grid->GoTo(3, 3);
  }
  QCOMPARE(legacy.Grid().ColWidths(1), utf8.Grid().ColWidths(1));
  const QRect cell = legacy.RectOf(1, 1);
  QCOMPARE(cell, utf8.RectOf(1, 1));
  const QImage drawn = Shot(legacy.Grid()).copy(cell);
  QVERIFY(HoldsText(drawn, drawn.rect()));
  QCOMPARE(drawn, Shot(utf8.Grid()).copy(cell));
  utf8.Put(1, 1, "caf\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD");  // U+FFFD
  utf8.Settle();
  QVERIFY(drawn != Shot(utf8.Grid()).copy(cell));

  legacy.Click(1, 1);
  legacy.Click(1, 1);
  QCOMPARE(legacy.Editor()->toPlainText(), shown);
}

void TSheetGridViewTest::HugeGridScrolls() {
  TGridFixture grid(5, 10'000'000);
  TSheetGrid& sg = grid.Grid();
  sg.SetCells(2, 9'999'999, "last");
  grid.Key(Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(grid.Current(), QPoint(4, 9'999'999));
  QCOMPARE(sg.verticalScrollBar()->value(), sg.TopRow());
  QCOMPARE(sg.verticalScrollBar()->maximum(), sg.TopRow());
  QRect last = grid.RectOf(2, 9'999'999);
  QVERIFY(last.isValid() && last.bottom() < sg.viewport()->height());
  QVERIFY(HoldsText(Shot(sg), last));  // its text is drawn

  grid.Click(2, 9'999'999);
  QCOMPARE(grid.Current(), QPoint(2, 9'999'999));
  grid.Key(Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(sg.TopRow(), 1);
}

void TSheetGridViewTest::EveryScrollRepaints_data() {
  QTest::addColumn<QList<QKeyCombination>>("keys");
  QTest::addColumn<int>("topRow");
  QTest::addColumn<int>("leftCol");
  QTest::addColumn<QPoint>("current");

  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const QKeyCombination down = ctrl | Qt::Key_Down, up = ctrl | Qt::Key_Up;
  QTest::newRow("ctrl+down five times")
      << QList<QKeyCombination>{down, down, down, down, down} << 6 << 1
      << QPoint(1, 1);
  QTest::newRow("ctrl+up after ctrl+down")
      << QList<QKeyCombination>{down, down, down, up} << 3 << 1 << QPoint(1, 1);
  QTest::newRow("ctrl+up at the top")
      << QList<QKeyCombination>{up} << 1 << 1 << QPoint(1, 1);
  QTest::newRow("ctrl+right")
      << QList<QKeyCombination>{ctrl | Qt::Key_Right} << 1 << 5 << QPoint(5, 1);
  QTest::newRow("page down")
      << QList<QKeyCombination>{QKeyCombination(Qt::Key_PageDown)} << 14 << 1
      << QPoint(1, 14);
}

void TSheetGridViewTest::EveryScrollRepaints() {
  QFETCH(QList<QKeyCombination>, keys);
  TGridFixture grid(40, 2000);
  TSheetGrid& sg = grid.Grid();
  for (int row = 1; row < 2000; ++row)  // every row shows its number
    sg.SetCells(1 + row % 3, row, std::to_string(row));
  grid.Key(Qt::Key_Home, Qt::ControlModifier);
  grid.Settle();
  for (const QKeyCombination& key : keys) grid.Keys(key);
  grid.Settle();

  QTEST(sg.TopRow(), "topRow");
  QTEST(sg.LeftCol(), "leftCol");
  QTEST(grid.Current(), "current");
  QCOMPARE(sg.verticalScrollBar()->value(), sg.TopRow());
  QCOMPARE(sg.horizontalScrollBar()->value(), sg.LeftCol());
  // The screen shows the view as it now is, so a click lands where it shows
  // (once the queued repaint has run; a picture never repainted stays).
  QTRY_COMPARE(OnScreen(sg), Shot(sg).convertToFormat(QImage::Format_RGB32));
}

void TSheetGridViewTest::CountGrowthIsDeferred() {
  TGridFixture grid(5, 5);
  TSheetGrid& sg = grid.Grid();
  const int before = sg.verticalScrollBar()->maximum();
  for (int rows = 6; rows <= 100'000; ++rows) sg.SetRowCount(rows);
  QCOMPARE(sg.verticalScrollBar()->maximum(),
           before);  // no per-step scroll bar work
  grid.Settle();
  QCOMPARE(sg.verticalScrollBar()->maximum(),
           sg.RowCount() - sg.verticalScrollBar()->pageStep());
}

void TSheetGridViewTest::ThumbFollowedOnRelease() {
  TGridFixture grid(5, 1000);
  TSheetGrid& sg = grid.Grid();
  QScrollBar* bar = sg.verticalScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(500);
  QCOMPARE(sg.TopRow(), 1);
  bar->setSliderDown(false);
  QCOMPARE(sg.TopRow(), 500);
  QCOMPARE(grid.Current(), QPoint(1, 1));  // scrolling does not move the cell
}

void TSheetGridViewTest::FixedCountChangeGoesTopLeft() {
  TGridFixture grid(50, 1000);
  TSheetGrid& sg = grid.Grid();
  grid.GoTo(40, 700);
  sg.SetFixedCols(0);
  grid.Settle();
  QCOMPARE(sg.TopRow(), 1);
  QCOMPARE(sg.LeftCol(), 0);
  QCOMPARE(sg.verticalScrollBar()->value(), 1);
  QCOMPARE(grid.Current(), QPoint(0, 1));
}

void TSheetGridViewTest::ZeroWidthColumnsTakeNoRoom() {
  TGridFixture grid(200'000, 5);
  TSheetGrid& sg = grid.Grid();
  for (int col = 1; col < 199'999; ++col) sg.SetColWidths(col, 0);
  grid.Settle();
  // Column 199,999 sits right after the heading column.
  QCOMPARE(grid.RectOf(199'999, 1).left(), grid.RectOf(0, 1).right() + 2);
  QVERIFY(!grid.RectOf(1, 1).isValid());
  grid.Click(199'999, 2);
  QCOMPARE(grid.Current(), QPoint(199'999, 2));
  QCOMPARE(sg.horizontalScrollBar()->maximum(), 1);  // everything fits
}

void TSheetGridViewTest::LargePasteAndCutShowTheirCells_data() {
  QTest::addColumn<QKeyCombination>("key");
  QTest::newRow("paste") << (Qt::ShiftModifier | Qt::Key_Insert);
  QTest::newRow("cut") << (Qt::ShiftModifier | Qt::Key_Delete);
}

void TSheetGridViewTest::LargePasteAndCutShowTheirCells() {
  // A paste or cut of many rows writes them again at once; the picture is
  // the one of the same cells set one by one.
  QFETCH(QKeyCombination, key);
  const bool paste = key.key() == Qt::Key_Insert;
  const int rows = 3000;
  auto selectAll = [](TGridFixture& grid) {
    grid.Key(Qt::Key_Home, Qt::ControlModifier);
    grid.Key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
  };
  QImage shown;
  {
    TGridFixture grid(4, rows);
    std::string loaded, pasted;
    for (int row = 0; row < rows; ++row) {
      loaded += "h" + std::to_string(row) + "\told\told\told\t\r\n";
      pasted += "new" + std::to_string(row) + "\tN\r\n";
    }
    grid.Grid().LoadCellsFromText(TTextBuffer::CopyOf(loaded));
    TFakeClipboard clipboard;
    clipboard.Block = pasted + '\0';
    grid.Grid().SetClipboard(&clipboard);
    selectAll(grid);
    grid.Keys(key);
    grid.Settle();
    shown = Shot(grid.Grid());
  }
  TGridFixture grid(4, rows);
  for (int row = 0; row < rows; ++row) {
    grid.Put(0, row, "h" + std::to_string(row));
    if (row == 0) {
      for (int col = 1; col < 4; ++col) grid.Put(col, row, "old");
    } else if (paste) {
      grid.Put(1, row, "new" + std::to_string(row - 1));
      grid.Put(2, row, "N");
      grid.Put(3, row, "old");
    }
  }
  selectAll(grid);
  grid.Settle();
  const QRect pastedCell = grid.RectOf(1, rows - 1).adjusted(2, 2, -2, -2);
  QVERIFY(Holds(shown, pastedCell, Qt::white) == paste);  // selected text
  QCOMPARE(shown, Shot(grid.Grid()));
}

QTEST_MAIN(TSheetGridViewTest)
#include "SheetGridViewTest.moc"
