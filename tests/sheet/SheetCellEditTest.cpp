// The in-place editor: its keys, how it opens and closes, and that it
// writes the cell at once without touching bytes the user did not edit.

#include <QClipboard>

#include "GridFixture.h"

namespace {
// Takes an explicit size so each row states its exact byte count; this constructor copies that
// many bytes whatever they hold.
std::string Bytes(const char* text, size_t size) {
  return std::string(text, size);
}
}  // namespace

// Each slot builds its own TGridFixture, so no grid state carries from one test to the next. The
// desktop clipboard is shared, so every test that reads it sets it first.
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
  void Pastes_data();
  void Pastes();
  void RefusedByAnyWay();
  void OutsideChangeReloads();
  void PressesOnOpenEditor_data();
  void PressesOnOpenEditor();
  void PressOnAnotherCellCloses();
  void WheelClosesEditor();
  void CoversCurrentCell();
};

// Return in the editor inserts a line break instead of leaving, and the cell gets CR LF at once.
// Escape then neither closes the editor nor rolls the cell back, so the typed d lands after the
// break.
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

// Eight keys, each plain, with Ctrl and with Shift, make 24 rows. QKeySequence supplies the key's
// readable name for the row label.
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

// Three presses carry the caret beyond the start or end of the two-line text. The current cell and
// the anchor must both stay at (2, 2), and the bytes, CR LF included, must be unchanged.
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

// A click on the cell that is already current opens the editor with the whole text selected. F2 in
// the open editor drops that selection, so the typed d is appended instead of replacing abc.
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

// Each row starts from abc fully selected in the editor and zz on the desktop clipboard. Pastes
// replace abc with zz, copies change neither, and cuts empty the cell while putting abc on the
// desktop clipboard. Insert alone changes nothing.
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

// While the editor is open, the clipboard keys act on its text through the desktop clipboard. Any
// use of the grid's own cell clipboard would raise cells.Puts above zero.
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

// A text whose bytes are not UTF-8, as File > Open reads it: the grid's
// encoding becomes Windows-1252.
const std::string Legacy = "h\t\r\nh\tcaf\xE9\r\n";

// A row either loads nothing, which keeps UTF-8, or loads Legacy, which switches to Windows-1252.
// It puts bytes in (2, 2), types at the end of them, and names the exact bytes expected afterwards
// and any refused character.
void TSheetCellEditTest::BytesKeptUntilEdited_data() {
  QTest::addColumn<std::string>("loaded");  // the text the grid was opened on
  QTest::addColumn<std::string>("bytes");   // the cell's bytes
  QTest::addColumn<QString>("typed");       // at the end of the text
  QTest::addColumn<std::string>("edited");  // the cell's bytes afterwards
  QTest::addColumn<QString>("refused");     // the character refused, if any

  // Only its emptiness matters: with an empty loaded text the test skips Load.
  const std::string utf8;  // nothing loaded: UTF-8
  // Invalid UTF-8 is not carried through an edit. The row gives the exact eight bytes the three
  // original bytes plus x become.
  QTest::newRow("invalid UTF-8")
      << utf8 << Bytes("a\xff\xfe", 3) << "x"
      << Bytes("a\xef\xbf\xbd\xef\xbf\xbdx", 8) << "";
  // A lone LF, like a lone CR in the next row, survives viewing, but once the cell is typed into
  // its break is written as CR LF: three bytes plus x give five.
  QTest::newRow("lone LF") << utf8 << Bytes("a\nb", 3) << "x"
                           << Bytes("a\r\nbx", 5) << "";
  QTest::newRow("lone CR") << utf8 << Bytes("a\rb", 3) << "x"
                           << Bytes("a\r\nbx", 5) << "";
  // An existing CR LF is kept as it is, so three bytes plus x give four.
  QTest::newRow("CR LF at end")
      << utf8 << Bytes("a\r\n", 3) << "x" << Bytes("a\r\nx", 4) << "";
  QTest::newRow("UTF-8") << utf8 << Bytes("\xc3\xa9", 2) << "x"
                         << Bytes("\xc3\xa9x", 3) << "";
  QTest::newRow("no-break space")
      << utf8 << Bytes("a\xc2\xa0", 3) << "x" << Bytes("a\xc2\xa0x", 4) << "";
  QTest::newRow("UTF-8 holds any character")
      << utf8 << Bytes("caf\xc3\xa9", 5) << QString::fromUtf8("\u4e2d")
      << Bytes("caf\xc3\xa9\xe4\xb8\xad", 8) << "";

  // Under Windows-1252 each character the encoding holds is written as one byte. A four-byte cell
  // plus s gives five, and three typed characters give three bytes.
  QTest::newRow("1252: accent kept, letter added")
      << Legacy << Bytes("caf\xe9", 4) << "s" << Bytes("caf\xe9s", 5) << "";
  QTest::newRow("1252: accents typed")
      << Legacy << Bytes("", 0) << QString::fromUtf8("\u00e9\u20ac\u0178")
      << Bytes("\xe9\x80\x9f", 3) << "";
  // Bytes the row calls undefined in Windows-1252 still survive an edit elsewhere in the cell:
  // five bytes plus x give six.
  QTest::newRow("1252: the five undefined bytes")
      << Legacy << Bytes("\x81\x8d\x8f\x90\x9d", 5) << "x"
      << Bytes("\x81\x8d\x8f\x90\x9dx", 6) << "";
  // A character Windows-1252 cannot hold is dropped and reported, and the cell keeps its four
  // bytes.
  QTest::newRow("1252: a character it cannot hold")
      << Legacy << Bytes("caf\xe9", 4) << QString::fromUtf8("\u4e2d")
      << Bytes("caf\xe9", 4) << QString::fromUtf8("\u4e2d");
  // Only the middle character is refused; a and b are still written, so four bytes grow to six.
  // The literal is split after the hex escape because C++ would otherwise read the following a and
  // b as more hex digits.
  QTest::newRow("1252: only that character refused")
      << Legacy << Bytes("caf\xe9", 4) << QString::fromUtf8("a\u0100b")
      << Bytes(
             "caf\xe9"
             "ab",
             6)
      << QString::fromUtf8("\u0100");
}

// The first pass opens the editor, moves the caret, presses Escape, changes the font and leaves by
// Tab. None of these may count as an edit, so the bytes must come back unchanged. The second pass
// types and compares against edited.
void TSheetCellEditTest::BytesKeptUntilEdited() {
  QFETCH(std::string, loaded);
  QFETCH(std::string, bytes);
  QFETCH(QString, typed);
  QFETCH(QString, refused);
  TGridFixture grid(5, 5);
  if (!loaded.empty()) grid.Load(loaded);
  grid.Put(2, 2, bytes);
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  grid.Key(Qt::Key_Right);
  grid.Key(Qt::Key_Escape);
  // A font change reaching the open editor must not be taken as an edit either.
  QFont larger = grid.Grid().font();  // restyles the open editor's text
  larger.setPointSize(12);
  grid.Grid().setFont(larger);
  grid.Key(Qt::Key_Tab);  // leaves the cell
  QCOMPARE(grid.Cell(2, 2), bytes);

  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  grid.Type(typed);
  QTEST(grid.Cell(2, 2), "edited");
  // A refusal is shown beside the cell, names the character and stays
  // while the user types on.
  const QString tip = grid.Refusal();
  // A tip is shown exactly when the row expects a refusal.
  QCOMPARE(tip.isEmpty(), refused.isEmpty());
  if (!refused.isEmpty()) {
    // The message must name both the refused character and the encoding. On failure the check
    // prints the tip.
    QVERIFY2(tip.contains(refused) && tip.contains("Windows-1252"),
             qPrintable(tip));
    // The label found by the object name RefusalTip must overlap (2, 3), the cell just below the
    // edited one.
    QVERIFY(grid.Grid()
                .findChild<QLabel*>("RefusalTip")
                ->geometry()
                .intersects(grid.RectOf(2, 3)));  // below the cell
    // Leaving the cell clears the refusal.
    grid.Key(Qt::Key_Tab);                        // another cell
    QVERIFY(grid.Refusal().isEmpty());
  }
}

// (2, 2) starts with abc and (3, 2) with def. In the editor case the refused paste leaves abc
// whole, even though its x alone could be written. On the grid the pasted block changes only (2,
// 2); the test checks that (3, 2) keeps def even when the block has a second column.
void TSheetCellEditTest::Pastes_data() {
  QTest::addColumn<std::string>("loaded");
  QTest::addColumn<QString>("desktop");   // the desktop clipboard's text
  QTest::addColumn<bool>("inEditor");     // Ctrl+V in the editor, else
                                          // Shift+Insert on the grid
  QTest::addColumn<std::string>("cell");  // (2, 2) afterwards; it held abc
  QTest::addColumn<bool>("refused");

  const std::string utf8;
  const QString han = QString::fromUtf8("\u4e2d");
  QTest::newRow("1252, editor") << Legacy << QString::fromUtf8("\u00f1") << true
                                << Bytes("\xf1", 1) << false;
  QTest::newRow("1252, editor, refused")
      << Legacy << "x" + han << true << Bytes("abc", 3) << true;
  QTest::newRow("1252, grid") << Legacy << QString::fromUtf8("\u00fc\tz\r\n")
                              << false << Bytes("\xfc", 1) << false;
  QTest::newRow("1252, grid, refused whole")
      << Legacy << "x\t" + han + "\r\n"
      << false << Bytes("abc", 3) << true;
  QTest::newRow("UTF-8, editor")
      << utf8 << han << true << Bytes("\xe4\xb8\xad", 3) << false;
  QTest::newRow("UTF-8, grid")
      << utf8 << han << false << Bytes("\xe4\xb8\xad", 3) << false;
}

void TSheetCellEditTest::Pastes() {
  QFETCH(std::string, loaded);
  QFETCH(QString, desktop);
  QFETCH(bool, inEditor);
  QFETCH(bool, refused);
  TGridFixture grid(5, 5);
  if (!loaded.empty()) grid.Load(loaded);
  grid.Put(2, 2, "abc");
  grid.Put(3, 2, "def");
  grid.GoTo(2, 2);
  QGuiApplication::clipboard()->setText(desktop);
  if (inEditor) {
    grid.Key(Qt::Key_F2);
    // Ctrl+A selects all of abc so the paste replaces it instead of inserting into it.
    grid.Key(Qt::Key_A, Qt::ControlModifier);
    grid.Key(Qt::Key_V, Qt::ControlModifier);
  } else {
    // Without F2 the same clipboard text goes through the grid's paste instead of the editor.
    grid.Key(Qt::Key_Insert, Qt::ShiftModifier);
  }
  QTEST(grid.Cell(2, 2), "cell");
  QCOMPARE(grid.Cell(3, 2), "def");
  QCOMPARE(!grid.Refusal().isEmpty(), refused);
}

// Legacy's second row holds the accented word at (1, 1), which is where this test edits.
void TSheetCellEditTest::RefusedByAnyWay() {
  // Text that reaches the editor by a way that checks nothing itself is
  // still refused: the cell keeps its bytes, the editor shows them again.
  TGridFixture grid(5, 5);
  grid.Load(Legacy);
  grid.GoTo(1, 1);
  grid.Key(Qt::Key_F2);
  // insertPlainText is called on the editor widget directly, without any key event passing through
  // the grid.
  grid.Editor()->insertPlainText(QString::fromUtf8("\u4e2d"));
  QCOMPARE(grid.Cell(1, 1), "caf\xe9");
  QCOMPARE(grid.Editor()->toPlainText(), QString::fromUtf8("caf\u00e9"));
  QVERIFY(!grid.Refusal().isEmpty());
  grid.Type("s");
  // After the refusal the editor reloads the cell as on opening. With SelectEditText on, the whole
  // text is selected again and s replaces it; with it off, s is appended.
  QCOMPARE(grid.Cell(1, 1), grid.Grid().SelectEditText() ? "s" : "caf\xe9s");
}

// A write to the cell from outside while the editor is open replaces the editor's text and selects
// it as on opening. Clearing the row empties it, and the editor still writes what is typed
// afterwards.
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

// Two opening modes times seven presses give 14 rows. row returns a pointer because an auto return
// type would copy the QTestData instead of referring to the row newRow made.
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

// Home then Shift+Right leaves only a selected, with the caret at 1. A press that changed nothing
// would therefore fail: the test wants the text selected anew or the caret at the end, position
// 26. The clipboard holds pasted so that a middle-click paste would show in the cell.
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
  // After any of the presses the editor must still be open with focus, on the same cell, with
  // unchanged text and no menu shown.
  QVERIFY(grid.Editor());
  QCOMPARE(grid.Current(), QPoint(2, 2));
  QCOMPARE(grid.Cell(2, 2), text.toStdString());
  QCOMPARE(grid.MenusShown, 0);
  const QTextCursor caret = grid.Editor()->textCursor();
  QCOMPARE(caret.selectedText(), selectEditText ? text : QString());
  QCOMPARE(caret.position(), text.size());
  QVERIFY(grid.Editor()->hasFocus());
}

// Clicking the current cell opens the editor, and End moves past the selection so d is appended.
// Clicking another cell then writes abcd, closes the editor, moves the current cell and returns
// focus to the grid.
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

// One wheel step down over the editor's viewport closes the editor, keeps the typed w in (2, 2),
// and moves the current cell one row down to (2, 3).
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

// On a 30 x 300 grid the editor's geometry must equal the current cell's rectangle, still after
// the column widths change, and it must use the grid's font.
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

// QTEST_MAIN creates the application object, which QGuiApplication::clipboard needs before any
// slot runs.
QTEST_MAIN(TSheetCellEditTest)
#include "SheetCellEditTest.moc"
