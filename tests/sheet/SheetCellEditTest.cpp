// The in-place editor: its keys, how it opens and closes, and that it
// writes the cell at once without touching bytes the user did not edit.

#include <QClipboard>

#include "GridFixture.h"

namespace {
std::string Bytes(const char* text, size_t size) {
  return std::string(text, size);
}
}  // namespace

class TSheetCellEditTest : public QObject {
  Q_OBJECT

 private slots:
  void EnterThenEscape();
  void NavigationStaysInCell_data();
  void NavigationStaysInCell();
  void F2InEditorGoesToEnd();
  void OwnClipboardKeys_data();
  void OwnClipboardKeys();
  void BytesKeptUntilEdited_data();
  void BytesKeptUntilEdited();
  void OutsideChangeReloads();
  void PressesOnOpenEditor_data();
  void PressesOnOpenEditor();
  void PressOnAnotherCellCloses();
  void WheelClosesEditor();
  void CoversCurrentCell();
};

void TSheetCellEditTest::EnterThenEscape() {
  TGridFixture grid(5, 5);
  grid.Put(2, 2, "abc");
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  grid.Key(Qt::Key_Return);
  QCOMPARE(grid.Cell(2, 2), "abc\r\n");
  grid.Key(Qt::Key_Escape);
  QVERIFY(grid.Editor());
  QCOMPARE(grid.Cell(2, 2), "abc\r\n");
  grid.Type("d");  // on the new line
  QCOMPARE(grid.Cell(2, 2), "abc\r\nd");
  QCOMPARE(grid.Current(), QPoint(2, 2));
}

void TSheetCellEditTest::NavigationStaysInCell_data() {
  QTest::addColumn<QKeyCombination>("key");
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier,
                              ctrl = Qt::ControlModifier;
  for (Qt::Key key :
       {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home,
        Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown}) {
    const QString name = QKeySequence(key).toString();
    QTest::newRow(qPrintable(name)) << QKeyCombination(key);
    QTest::newRow(qPrintable("Ctrl+" + name)) << (ctrl | key);
    QTest::newRow(qPrintable("Shift+" + name)) << (shift | key);
  }
}

void TSheetCellEditTest::NavigationStaysInCell() {
  QFETCH(QKeyCombination, key);
  TGridFixture grid(5, 5);
  grid.Put(2, 2, "ab\r\ncd");
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  for (int i = 0; i < 3; ++i) grid.Keys(key);  // past the text's own edges
  QVERIFY(grid.Editor());
  QCOMPARE(grid.Current(), QPoint(2, 2));
  QCOMPARE(grid.Anchor(), QPoint(2, 2));
  QCOMPARE(grid.Cell(2, 2), "ab\r\ncd");
}

void TSheetCellEditTest::F2InEditorGoesToEnd() {
  TGridFixture grid(5, 5);
  grid.Put(2, 2, "abc");
  grid.GoTo(2, 2);
  grid.Click(2, 2);  // opens with all selected
  QVERIFY(grid.Editor()->textCursor().hasSelection());
  grid.Key(Qt::Key_F2);
  QVERIFY(!grid.Editor()->textCursor().hasSelection());
  grid.Type("d");
  QCOMPARE(grid.Cell(2, 2), "abcd");
}

void TSheetCellEditTest::OwnClipboardKeys_data() {
  QTest::addColumn<QKeyCombination>("key");
  QTest::addColumn<QString>("cell");
  QTest::addColumn<QString>("desktop");  // the desktop clipboard afterwards

  const Qt::KeyboardModifiers shift = Qt::ShiftModifier,
                              ctrl = Qt::ControlModifier;
  QTest::newRow("shift+insert pastes") << (shift | Qt::Key_Insert) << "zz"
                                       << "zz";
  QTest::newRow("ctrl+v pastes") << (ctrl | Qt::Key_V) << "zz"
                                 << "zz";
  QTest::newRow("ctrl+insert copies") << (ctrl | Qt::Key_Insert) << "abc"
                                      << "abc";
  QTest::newRow("ctrl+c copies") << (ctrl | Qt::Key_C) << "abc"
                                 << "abc";
  QTest::newRow("shift+delete cuts") << (shift | Qt::Key_Delete) << ""
                                     << "abc";
  QTest::newRow("ctrl+x cuts") << (ctrl | Qt::Key_X) << ""
                               << "abc";
  QTest::newRow("insert alone nothing")
      << QKeyCombination(Qt::Key_Insert) << "abc"
      << "zz";
}

void TSheetCellEditTest::OwnClipboardKeys() {
  QFETCH(QKeyCombination, key);
  TGridFixture grid(5, 5);
  TFakeClipboard cells;  // the grid's own clipboard commands must stay out
  grid.Grid().SetClipboard(&cells);
  QGuiApplication::clipboard()->setText("zz");
  grid.Put(2, 2, "abc");
  grid.GoTo(2, 2);
  grid.Click(2, 2);  // all selected
  grid.Keys(key);
  QVERIFY(grid.Editor());
  QTEST(QString::fromStdString(grid.Cell(2, 2)), "cell");
  QTEST(QGuiApplication::clipboard()->text(), "desktop");
  QCOMPARE(cells.Puts, 0);
}

void TSheetCellEditTest::BytesKeptUntilEdited_data() {
  QTest::addColumn<std::string>("bytes");
  QTest::addColumn<std::string>("edited");  // after typing x at the end

  QTest::newRow("invalid UTF-8")
      << Bytes("a\xff\xfe", 3) << Bytes("a\xef\xbf\xbd\xef\xbf\xbdx", 8);
  QTest::newRow("lone LF") << Bytes("a\nb", 3) << Bytes("a\r\nbx", 5);
  QTest::newRow("lone CR") << Bytes("a\rb", 3) << Bytes("a\r\nbx", 5);
  QTest::newRow("CR LF at end") << Bytes("a\r\n", 3) << Bytes("a\r\nx", 4);
  QTest::newRow("UTF-8") << Bytes("\xc3\xa9", 2) << Bytes("\xc3\xa9x", 3);
  QTest::newRow("no-break space")
      << Bytes("a\xc2\xa0", 3) << Bytes("a\xc2\xa0x", 4);
}

void TSheetCellEditTest::BytesKeptUntilEdited() {
  QFETCH(std::string, bytes);
  TGridFixture grid(5, 5);
  grid.Put(2, 2, bytes);
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  grid.Key(Qt::Key_Right);
  grid.Key(Qt::Key_Escape);
  QFont larger = grid.Grid().font();  // restyles the open editor's text
  larger.setPointSize(12);
  grid.Grid().setFont(larger);
  grid.Key(Qt::Key_Tab);  // leaves the cell
  QCOMPARE(grid.Cell(2, 2), bytes);

  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  grid.Type("x");
  QTEST(grid.Cell(2, 2), "edited");
}

void TSheetCellEditTest::OutsideChangeReloads() {
  TGridFixture grid(5, 5);
  grid.Put(2, 2, "abc");
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  grid.Grid().SetCells(2, 2, "new");
  QCOMPARE(grid.Editor()->toPlainText(), "new");
  QVERIFY(grid.Editor()->textCursor().hasSelection());  // as on opening
  grid.Grid().ClearRow(2);  // as good as assigning ""
  QCOMPARE(grid.Editor()->toPlainText(), "");
  grid.Type("q");
  QCOMPARE(grid.Cell(2, 2), "q");
}

void TSheetCellEditTest::PressesOnOpenEditor_data() {
  QTest::addColumn<QPoint>("cell");
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<bool>("twice");  // a double-click
  QTest::addColumn<bool>("selectEditText");

  // The editor is open on (2, 2) with the caret moved into its text. Each
  // press leaves it open on its cell with the text selected anew as on
  // opening, and does nothing else: no caret placed, no menu, no paste.
  for (bool select : {true, false}) {
    const char* opening = select ? "selected" : "caret at end";
    auto row = [&](const char* name) {
      return &QTest::newRow(qPrintable(QString("%1, %2").arg(name, opening)));
    };
    *row("left, inside the editor")
        << QPoint(2, 2) << Qt::LeftButton << false << select;
    *row("left twice, inside the editor")
        << QPoint(2, 2) << Qt::LeftButton << true << select;
    *row("right, inside the editor")
        << QPoint(2, 2) << Qt::RightButton << false << select;
    *row("middle, inside the editor")
        << QPoint(2, 2) << Qt::MiddleButton << false << select;
    *row("left, heading cell")
        << QPoint(0, 2) << Qt::LeftButton << false << select;
    *row("right, another cell")
        << QPoint(3, 3) << Qt::RightButton << false << select;
    *row("middle, another cell")
        << QPoint(3, 3) << Qt::MiddleButton << false << select;
  }
}

void TSheetCellEditTest::PressesOnOpenEditor() {
  QFETCH(QPoint, cell);
  QFETCH(Qt::MouseButton, button);
  QFETCH(bool, twice);
  QFETCH(bool, selectEditText);
  const QString text = "abcdefghijklmnopqrstuvwxyz";
  TGridFixture grid(5, 5);
  grid.Grid().SetSelectEditText(selectEditText);
  QGuiApplication::clipboard()->setText("pasted");
  grid.Put(2, 2, text.toStdString());
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  grid.Key(Qt::Key_Home);
  grid.Key(Qt::Key_Right, Qt::ShiftModifier);

  if (twice)
    grid.DoubleClick(cell.x(), cell.y());
  else
    grid.Click(cell.x(), cell.y(), button);
  QVERIFY(grid.Editor());
  QCOMPARE(grid.Current(), QPoint(2, 2));
  QCOMPARE(grid.Cell(2, 2), text.toStdString());
  QCOMPARE(grid.MenusShown, 0);
  const QTextCursor caret = grid.Editor()->textCursor();
  QCOMPARE(caret.selectedText(), selectEditText ? text : QString());
  QCOMPARE(caret.position(), text.size());
  QVERIFY(grid.Editor()->hasFocus());
}

void TSheetCellEditTest::PressOnAnotherCellCloses() {
  TGridFixture grid(5, 5);
  grid.Put(2, 2, "abc");
  grid.GoTo(2, 2);
  grid.Click(2, 2);  // on the current cell: opens, all selected
  QVERIFY(grid.Editor());
  grid.Key(Qt::Key_End);
  grid.Type("d");
  grid.Click(3, 3);  // another cell: the editor closes, its text kept
  QVERIFY(!grid.Grid().EditorMode());
  QCOMPARE(grid.Cell(2, 2), "abcd");
  QCOMPARE(grid.Current(), QPoint(3, 3));
  QVERIFY(grid.Grid().hasFocus());
}

void TSheetCellEditTest::WheelClosesEditor() {
  TGridFixture grid(5, 5);
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  grid.Type("w");
  grid.Wheel(-1, grid.Grid().InplaceEditor()->viewport());  // over the editor
  QVERIFY(!grid.Grid().EditorMode());
  QCOMPARE(grid.Current(), QPoint(2, 3));
  QCOMPARE(grid.Cell(2, 2), "w");
}

void TSheetCellEditTest::CoversCurrentCell() {
  TGridFixture grid(30, 300);
  grid.GoTo(3, 4);
  grid.Key(Qt::Key_F2);
  QCOMPARE(grid.Editor()->geometry(), grid.RectOf(3, 4));
  grid.Grid().SetColWidths(1, 20);  // the editor moves with its cell
  grid.Settle();
  QCOMPARE(grid.Editor()->geometry(), grid.RectOf(3, 4));
  QCOMPARE(grid.Editor()->font(), grid.Grid().font());
}

QTEST_MAIN(TSheetCellEditTest)
#include "SheetCellEditTest.moc"
