// Mouse presses, the wheel and column sizing.

#include "GridFixture.h"

// Each slot pair below is a Qt data-driven test, where the _data slot adds rows and the plain slot
// fetches one row per run, driving a TGridFixture with simulated mouse input and then checking the
// current cell, the anchor, editor mode or column widths.
class TSheetGridMouseTest : public QObject {
  Q_OBJECT

 private slots:
  void Presses_data();
  void Presses();
  void DoubleClick_data();
  void DoubleClick();
  void DragSelectsNothing();
  void Wheel_data();
  void Wheel();
  void ColumnSizing_data();
  void ColumnSizing();
  void SizingCursor();
};

// Before each press the range runs from the current cell (2, 2) to the anchor (3, 3). A null
// expected point, QPoint() or (0, 0), marks rows where the press must leave both cells unchanged.
void TSheetGridMouseTest::Presses_data() {
  QTest::addColumn<QPoint>("cell");
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QPoint>("current");  // the anchor follows: ranges collapse
  QTest::addColumn<bool>("editing");

  // The current cell is (2, 2), the anchor (3, 3).
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  QTest::newRow("another cell")
      << QPoint(4, 1) << Qt::LeftButton << none << QPoint(4, 1) << false;
  // Shift does not grow the range: both the current cell and the anchor jump to the clicked cell.
  QTest::newRow("shift+click does not extend")
      << QPoint(4, 4) << Qt::LeftButton
      << Qt::KeyboardModifiers(Qt::ShiftModifier) << QPoint(4, 4) << false;
  // This is the only row that expects the editor, because the press lands on the cell that is
  // already current.
  QTest::newRow("the current cell opens the editor")
      << QPoint(2, 2) << Qt::LeftButton << none << QPoint(2, 2) << true;
  QTest::newRow("heading column")
      << QPoint(0, 3) << Qt::LeftButton << none << QPoint() << false;
  QTest::newRow("heading row")
      << QPoint(3, 0) << Qt::LeftButton << none << QPoint() << false;
  QTest::newRow("corner") << QPoint(0, 0) << Qt::LeftButton << none << QPoint()
                          << false;
  // Only the left button acts, so right and middle presses on a body cell change nothing.
  QTest::newRow("right button")
      << QPoint(4, 1) << Qt::RightButton << none << QPoint() << false;
  QTest::newRow("middle button")
      << QPoint(4, 1) << Qt::MiddleButton << none << QPoint() << false;
}

void TSheetGridMouseTest::Presses() {
  QFETCH(QPoint, cell);
  QFETCH(Qt::MouseButton, button);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QPoint, current);
  TGridFixture grid(5, 5);
  // GoTo(3, 3) followed by shift+Up and shift+Left leaves the anchor at (3, 3) and moves the
  // current cell to (2, 2).
  grid.GoTo(3, 3);
  grid.Key(Qt::Key_Up, Qt::ShiftModifier);
  grid.Key(Qt::Key_Left, Qt::ShiftModifier);

  grid.Click(cell.x(), cell.y(), button, modifiers);
  // Reusing the null point as a marker works because no row expects (0, 0), a heading cell, to
  // become current.
  if (current.isNull()) {  // nothing happened
    QCOMPARE(grid.Current(), QPoint(2, 2));
    QCOMPARE(grid.Anchor(), QPoint(3, 3));
  } else {
    QCOMPARE(grid.Current(), current);
    QCOMPARE(grid.Anchor(), current);
  }
  QTEST(grid.Grid().EditorMode(), "editing");
}

void TSheetGridMouseTest::DoubleClick_data() {
  QTest::addColumn<QPoint>("cell");
  QTest::addColumn<bool>("editing");

  // The current cell is (2, 2). The second press of a double-click is a
  // press like any other: on the cell that the first made current it opens
  // the editor.
  QTest::newRow("another cell") << QPoint(3, 3) << true;
  QTest::newRow("the current cell") << QPoint(2, 2) << true;
  // A heading cell neither becomes current nor opens the editor, so the else branch sees (2, 2)
  // unchanged.
  QTest::newRow("heading cell") << QPoint(0, 3) << false;
}

void TSheetGridMouseTest::DoubleClick() {
  QFETCH(QPoint, cell);
  TGridFixture grid(5, 5);
  // The clicked cell gets text so that the test can check the editor opens with all of it selected
  // and that opening leaves the cell's stored text unchanged.
  grid.Put(cell.x(), cell.y(), "text");
  grid.GoTo(2, 2);
  grid.DoubleClick(cell.x(), cell.y());
  QTEST(grid.Grid().EditorMode(), "editing");
  if (grid.Editor()) {
    QCOMPARE(grid.Current(), cell);
    QCOMPARE(grid.Editor()->textCursor().selectedText(), "text");
    QCOMPARE(grid.Cell(cell.x(), cell.y()), "text");
  } else {
    QCOMPARE(grid.Current(), QPoint(2, 2));
  }
}

void TSheetGridMouseTest::DragSelectsNothing() {
  TGridFixture grid(6, 6);
  grid.Drag(grid.CenterOf(2, 2), grid.CenterOf(4, 4));
  QCOMPARE(grid.Current(), QPoint(2, 2));
  QCOMPARE(grid.Anchor(), QPoint(2, 2));
  // The press makes (2, 2) current, but that cell was not current before the press, so no editor
  // opens, and the drag to (4, 4) does not extend the anchor.
  QVERIFY(!grid.Grid().EditorMode());
}

// Each notch value moves the current row by its size, and a negative value moves down. For
// example, from row 3 the notches -1 and -2 give 3 + 1 + 2 = 6.
void TSheetGridMouseTest::Wheel_data() {
  QTest::addColumn<int>("startRow");
  QTest::addColumn<QList<int>>("notches");  // one wheel event each; < 0 is down
  QTest::addColumn<int>("row");

  // Ten rows, the first a heading.
  QTest::newRow("down one row per notch") << 3 << QList<int>{-1, -2} << 6;
  // From row 7, four notches down would reach row 11, but the current row stops at 9, the last of
  // the ten rows.
  QTest::newRow("down stops at the last row")
      << 7 << QList<int>{-1, -1, -1, -1} << 9;
  // From row 3, four notches up would reach row -1, but the current row stops at 1, never entering
  // heading row 0.
  QTest::newRow("up stops at the first row")
      << 3 << QList<int>{1, 1, 1, 1} << 1;
  // A single event of 20 notches moves 20 rows at once and is clamped at row 1.
  QTest::newRow("up many at once") << 5 << QList<int>{20} << 1;
}

void TSheetGridMouseTest::Wheel() {
  QFETCH(int, startRow);
  QFETCH(QList<int>, notches);
  TGridFixture grid(4, 10);
  grid.GoTo(2, startRow);
  QFETCH(int, row);
  for (int notch : notches) grid.Wheel(notch);
  QCOMPARE(grid.Current(), QPoint(2, row));
}

// Columns start 64 pixels wide, and the grab zone reaches 3 pixels either side of the border line.
// For example, a drag of 20 gives 64 + 20 = 84, while a press outside the zone sizes nothing and
// leaves 64.
void TSheetGridMouseTest::ColumnSizing_data() {
  QTest::addColumn<int>("fixedRows");
  QTest::addColumn<int>("col");    // whose right border line is grabbed
  QTest::addColumn<int>("grab");   // pixels from the line where the press lands
  QTest::addColumn<int>("drag");   // pixels the pointer moves right
  QTest::addColumn<int>("width");  // of the column afterwards

  QTest::newRow("wider") << 1 << 2 << 0 << 20 << 84;
  QTest::newRow("narrower") << 1 << 2 << 0 << -40 << 24;
  QTest::newRow("zone starts 3 before the line") << 1 << 2 << -3 << 10 << 74;
  QTest::newRow("zone ends 3 after the line") << 1 << 2 << 3 << 10 << 74;
  QTest::newRow("4 before the line is no zone") << 1 << 2 << -4 << 10 << 64;
  QTest::newRow("4 after the line is no zone") << 1 << 2 << 4 << 10 << 64;
  // 64 - 62 = 2, the narrowest width accepted.
  QTest::newRow("to 2 pixels") << 1 << 2 << 0 << -62 << 2;
  // 64 - 63 = 1 is under the minimum, so the drag is dropped and the width stays 64 rather than
  // being clamped to 2.
  QTest::newRow("under 2 pixels is ignored") << 1 << 2 << 0 << -63 << 64;
  QTest::newRow("to nothing is ignored") << 1 << 2 << 0 << -90 << 64;
  QTest::newRow("heading column") << 1 << 0 << 0 << 20 << 64;
  // Without a heading row, row 0 is a body row, and its borders offer no sizing zone.
  QTest::newRow("no heading row") << 0 << 2 << 0 << 20 << 64;
}

void TSheetGridMouseTest::ColumnSizing() {
  QFETCH(int, fixedRows);
  QFETCH(int, col);
  QFETCH(int, grab);
  QFETCH(int, drag);
  TGridFixture grid(6, 6, 1, fixedRows);
  QRect cell = grid.RectOf(col, 0);
  // QRect::right() is the cell's last pixel, so the border line lies one pixel further right, and
  // grab then offsets the press from that line.
  QPoint press(cell.right() + 1 + grab, cell.center().y());
  grid.Drag(press, press + QPoint(drag, 0));
  QTEST(grid.Grid().ColWidths(col), "width");
  if (fixedRows > 0)
    QCOMPARE(grid.Current(), QPoint(1, 1));  // sizing is no press on a cell
  // Sizing one column leaves every other column at 64.
  for (int other = 0; other < 6; ++other)
    if (other != col) QCOMPARE(grid.Grid().ColWidths(other), 64);
}

void TSheetGridMouseTest::SizingCursor() {
  TGridFixture grid(6, 6);
  QWidget* viewport = grid.Grid().viewport();
  QRect heading = grid.RectOf(2, 0);
  // The split cursor shows only when hovering on a heading's border line. The middle of the
  // heading and the border of a body cell both keep the arrow.
  QTest::mouseMove(viewport, QPoint(heading.right() + 1, heading.center().y()));
  QCOMPARE(viewport->cursor().shape(), Qt::SplitHCursor);
  QTest::mouseMove(viewport, heading.center());
  QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
  QRect body = grid.RectOf(2, 3);  // below the heading rows there is no zone
  QTest::mouseMove(viewport, QPoint(body.right() + 1, body.center().y()));
  QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TSheetGridMouseTest)
#include "SheetGridMouseTest.moc"
