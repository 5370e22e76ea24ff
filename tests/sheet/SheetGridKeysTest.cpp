// Browsing keys of the grid: moves, ranges, Tab, opening the editor by
// typing, and the clipboard keys.

#include "GridFixture.h"

using TKeyList = QList<QKeyCombination>;

// Each slot builds its own grid, drives it with key presses, and reads the current cell, anchor,
// cell bytes and editor mode afterwards.
class TSheetGridKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void Moves_data();
  void Moves();
  void PageKeys();
  void Tab_data();
  void Tab();
  void TabClosesEditorAndCollapses();
  void TypingOpensEditor_data();
  void TypingOpensEditor();
  void F2OpensWithCaretAtEnd();
  void ClipboardKeys_data();
  void ClipboardKeys();
};

// Column 0 and row 0 are headings, so Left at column 1 and Up at row 1 stay put, Home goes to
// column 1 and Ctrl+Home to (1, 1). Plain moves carry the anchor along with the current cell;
// Shift keeps it where the range began.
void TSheetGridKeysTest::Moves_data() {
  QTest::addColumn<QPoint>("start");
  QTest::addColumn<TKeyList>("keys");
  QTest::addColumn<QPoint>("current");
  QTest::addColumn<QPoint>("anchor");

  // A 10 x 10 grid with one heading column and row.
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier,
                              ctrl = Qt::ControlModifier;
  QTest::newRow("right") << QPoint(3, 3) << TKeyList{Qt::Key_Right}
                         << QPoint(4, 3) << QPoint(4, 3);
  QTest::newRow("left stops at heading")
      << QPoint(1, 3) << TKeyList{Qt::Key_Left} << QPoint(1, 3) << QPoint(1, 3);
  QTest::newRow("up stops at heading")
      << QPoint(3, 1) << TKeyList{Qt::Key_Up} << QPoint(3, 1) << QPoint(3, 1);
  QTest::newRow("down stops at last row")
      << QPoint(3, 9) << TKeyList{Qt::Key_Down} << QPoint(3, 9) << QPoint(3, 9);
  QTest::newRow("home") << QPoint(5, 4) << TKeyList{Qt::Key_Home}
                        << QPoint(1, 4) << QPoint(1, 4);
  QTest::newRow("end") << QPoint(5, 4) << TKeyList{Qt::Key_End} << QPoint(9, 4)
                       << QPoint(9, 4);
  QTest::newRow("ctrl+home") << QPoint(5, 4) << TKeyList{ctrl | Qt::Key_Home}
                             << QPoint(1, 1) << QPoint(1, 1);
  QTest::newRow("ctrl+end") << QPoint(5, 4) << TKeyList{ctrl | Qt::Key_End}
                            << QPoint(9, 9) << QPoint(9, 9);
  QTest::newRow("shift+right extends")
      << QPoint(3, 3) << TKeyList{shift | Qt::Key_Right} << QPoint(4, 3)
      << QPoint(3, 3);
  // From (3, 3), Shift+Down twice then Shift+Left leaves current at (2, 5) with the anchor still
  // at (3, 3). The range spans columns 2 to 3 and rows 3 to 5.
  QTest::newRow("shift ranges grow both ways")
      << QPoint(3, 3)
      << TKeyList{shift | Qt::Key_Down, shift | Qt::Key_Down,
                  shift | Qt::Key_Left}
      << QPoint(2, 5) << QPoint(3, 3);
  // Shift+Down makes current (3, 4) with anchor (3, 3); a plain Right then moves to (4, 4) and the
  // anchor joins it.
  QTest::newRow("plain move collapses a range")
      << QPoint(3, 3) << TKeyList{shift | Qt::Key_Down, Qt::Key_Right}
      << QPoint(4, 4) << QPoint(4, 4);
  QTest::newRow("shift+ctrl+end extends to the last cell")
      << QPoint(3, 3) << TKeyList{shift | ctrl | Qt::Key_End} << QPoint(9, 9)
      << QPoint(3, 3);
  // Unlike in the editor, Return and Enter neither move the cell nor open the editor; Moves checks
  // that the editor stays closed.
  QTest::newRow("enter does nothing")
      << QPoint(3, 3) << TKeyList{Qt::Key_Return, Qt::Key_Enter} << QPoint(3, 3)
      << QPoint(3, 3);
  QTest::newRow("escape, delete, insert do nothing")
      << QPoint(3, 3)
      << TKeyList{Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Insert}
      << QPoint(3, 3) << QPoint(3, 3);
}

// (3, 3) is filled only after the start is reached. Its text must survive every row, so neither
// Delete nor any other key may write the cell.
void TSheetGridKeysTest::Moves() {
  QFETCH(QPoint, start);
  QFETCH(TKeyList, keys);
  TGridFixture grid(10, 10);
  grid.GoTo(start.x(), start.y());
  grid.Put(3, 3, "kept");
  for (QKeyCombination key : keys) grid.Keys(key);
  QTEST(grid.Current(), "current");
  QTEST(grid.Anchor(), "anchor");
  QVERIFY(!grid.Grid().EditorMode());
  QCOMPARE(grid.Cell(3, 3), "kept");
}

// The page size is measured from the first PageDown instead of being fixed, because the number of
// visible rows depends on the viewport. For example, landing on row 21 gives page 20, and the top
// row becomes 21.
void TSheetGridKeysTest::PageKeys() {
  TGridFixture grid(30, 1000);
  TSheetGrid& sg = grid.Grid();
  grid.GoTo(5, 1);

  grid.Key(Qt::Key_PageDown);
  const int page = grid.Current().y() - 1;
  QVERIFY(page > 1);
  QCOMPARE(sg.TopRow(), 1 + page);  // the view moved with the cell

  // Ctrl+PageDown goes to the last row lying wholly inside the viewport: top row plus page minus
  // 1. The check confirms that row's rectangle ends above the viewport's bottom edge.
  grid.Key(Qt::Key_PageDown,
           Qt::ControlModifier);  // the last fully visible row
  QCOMPARE(grid.Current().y(), sg.TopRow() + page - 1);
  QVERIFY(grid.RectOf(5, grid.Current().y()).bottom() <
          sg.viewport()->height());
  grid.Key(Qt::Key_PageUp, Qt::ControlModifier);  // the top visible row
  QCOMPARE(grid.Current().y(), sg.TopRow());

  // Ctrl+Up and Ctrl+Down scroll without moving the cell, not past the top.
  const int top = sg.TopRow();
  grid.Key(Qt::Key_Down, Qt::ControlModifier);
  QCOMPARE(sg.TopRow(), top + 1);
  QCOMPARE(grid.Current().y(), top);
  // top + 3 presses are more than the scroll can use. The extra presses must stop at row 1, the
  // first non-heading row, and the current row must never change.
  for (int i = 0; i < top + 3; ++i) grid.Key(Qt::Key_Up, Qt::ControlModifier);
  QCOMPARE(sg.TopRow(), 1);
  QCOMPARE(grid.Current().y(), top);

  // Ctrl+Right moves cell and view by the columns that fit (64 px each).
  grid.GoTo(1, 1);
  grid.Key(Qt::Key_Right, Qt::ControlModifier);
  // colPage is the number of columns the cell moved. With 64 px columns at least three fit, and
  // the left column moves by the same amount.
  const int colPage = grid.Current().x() - 1;
  QVERIFY(colPage >= 3);
  QCOMPARE(sg.LeftCol(), 1 + colPage);
  grid.Key(Qt::Key_Left, Qt::ControlModifier);
  QCOMPARE(grid.Current(), QPoint(1, 1));
  QCOMPARE(sg.LeftCol(), 1);

  // PageUp on the first row has nowhere to go, so the current cell stays at (1, 1).
  grid.Key(Qt::Key_PageUp);
  QCOMPARE(grid.Current(), QPoint(1, 1));
}

// Sizes count the heading column and row, so a 5 x 5 grid has cells 1 to 4 each way. Tab wraps
// from a row's end to the next row's start and from the last cell to (1, 1); Shift+Tab does the
// reverse. A 2 x 2 grid has one cell, so both keys stay on it.
void TSheetGridKeysTest::Tab_data() {
  QTest::addColumn<QSize>("size");  // columns x rows, one heading each
  QTest::addColumn<QPoint>("start");
  QTest::addColumn<QKeyCombination>("key");
  QTest::addColumn<QPoint>("next");

  const QSize grid(5, 5);
  const QKeyCombination tab(Qt::Key_Tab),
      shiftTab(Qt::ShiftModifier | Qt::Key_Tab);
  // X11 delivers Shift+Tab as Backtab.
  const QKeyCombination backtab(Qt::ShiftModifier | Qt::Key_Backtab);
  QTest::newRow("tab within a row")
      << grid << QPoint(2, 2) << tab << QPoint(3, 2);
  QTest::newRow("tab at end of row")
      << grid << QPoint(4, 2) << tab << QPoint(1, 3);
  QTest::newRow("tab at last cell")
      << grid << QPoint(4, 4) << tab << QPoint(1, 1);
  QTest::newRow("shift+tab at first cell")
      << grid << QPoint(1, 1) << shiftTab << QPoint(4, 4);
  QTest::newRow("backtab at first cell")
      << grid << QPoint(1, 1) << backtab << QPoint(4, 4);
  QTest::newRow("shift+tab at row start")
      << grid << QPoint(1, 3) << shiftTab << QPoint(4, 2);
  // Tab held with Alt is not treated as Tab, and the current cell stays.
  QTest::newRow("alt+tab does nothing")
      << grid << QPoint(2, 2) << QKeyCombination(Qt::AltModifier | Qt::Key_Tab)
      << QPoint(2, 2);
  QTest::newRow("single cell, tab")
      << QSize(2, 2) << QPoint(1, 1) << tab << QPoint(1, 1);
  QTest::newRow("single cell, shift+tab")
      << QSize(2, 2) << QPoint(1, 1) << shiftTab << QPoint(1, 1);
}

// Checking focus confirms the grid consumed Tab instead of letting it move keyboard focus to
// another widget.
void TSheetGridKeysTest::Tab() {
  QFETCH(QSize, size);
  QFETCH(QPoint, start);
  QFETCH(QKeyCombination, key);
  TGridFixture grid(size.width(), size.height());
  grid.GoTo(start.x(), start.y());
  grid.Keys(key);
  QTEST(grid.Current(), "next");
  QVERIFY(grid.Grid().hasFocus());  // the key did not leave the grid
}

// Shift+Down leaves the range (2, 2) to (2, 3) with current (2, 3), which F2 then edits. Tab
// writes ab there, closes the editor, moves right to (3, 3) and collapses the range onto it.
void TSheetGridKeysTest::TabClosesEditorAndCollapses() {
  TGridFixture grid(5, 5);
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_Down, Qt::ShiftModifier);
  grid.Key(Qt::Key_F2);
  grid.Type("ab");
  grid.Key(Qt::Key_Tab);
  QVERIFY(!grid.Grid().EditorMode());
  QCOMPARE(grid.Cell(2, 3), "ab");
  QCOMPARE(grid.Current(), QPoint(3, 3));
  QCOMPARE(grid.Anchor(), QPoint(3, 3));
}

// selectEditText chooses how typing opens the editor. With it on, the first key replaces abc; with
// it off, the caret starts at the end, so x appends and Backspace removes c. Ctrl+B types nothing,
// so the editor stays closed and abc stays.
void TSheetGridKeysTest::TypingOpensEditor_data() {
  QTest::addColumn<bool>("selectEditText");
  QTest::addColumn<QKeyCombination>("key");
  QTest::addColumn<QString>("more");  // typed after the key
  QTest::addColumn<QString>("cell");

  QTest::newRow("x, text selected") << true << QKeyCombination(Qt::Key_X) << ""
                                    << "x";
  QTest::newRow("x, caret at end") << false << QKeyCombination(Qt::Key_X) << ""
                                   << "abcx";
  QTest::newRow("backspace, text selected")
      << true << QKeyCombination(Qt::Key_Backspace) << ""
      << "";
  QTest::newRow("backspace, caret at end")
      << false << QKeyCombination(Qt::Key_Backspace) << ""
      << "ab";
  // The editor's own writes must not reload (and reselect) its text.
  QTest::newRow("typing on, text selected")
      << true << QKeyCombination(Qt::Key_X) << "yz"
      << "xyz";
  QTest::newRow("punctuation")
      << true << QKeyCombination(Qt::Key_Ampersand) << ""
      << "&";
  QTest::newRow("ctrl+letter is no text")
      << true << (Qt::ControlModifier | Qt::Key_B) << ""
      << "abc";
}

// The editor is expected open exactly when the cell no longer reads abc, which ties the ctrl+b row
// to a closed editor.
void TSheetGridKeysTest::TypingOpensEditor() {
  QFETCH(bool, selectEditText);
  QFETCH(QKeyCombination, key);
  QFETCH(QString, more);
  QFETCH(QString, cell);
  TGridFixture grid(5, 5);
  grid.Grid().SetSelectEditText(selectEditText);
  grid.Put(2, 2, "abc");
  grid.GoTo(2, 2);
  grid.Keys(key);
  grid.Type(more);
  QCOMPARE(grid.Grid().EditorMode(), cell != "abc");
  QCOMPARE(QString::fromStdString(grid.Cell(2, 2)), cell);
}

void TSheetGridKeysTest::F2OpensWithCaretAtEnd() {
  TGridFixture grid(5, 5);  // SelectEditText is on: F2 ignores it
  grid.Put(2, 2, "abc");
  grid.GoTo(2, 2);
  grid.Key(Qt::Key_F2);
  QVERIFY(grid.Editor());
  QVERIFY(!grid.Editor()->textCursor().hasSelection());
  grid.Type("d");
  QCOMPARE(grid.Cell(2, 2), "abcd");
}

// The clipboard starts with the block P, Q, CR LF and a trailing NUL. Shift+Insert and
// Shift+Ctrl+Insert paste P and Q into the two selected cells. Ctrl+Insert copies a and b in the
// same layout, and Shift+Delete copies them and empties both cells. Every other key leaves block
// and cells alone.
void TSheetGridKeysTest::ClipboardKeys_data() {
  QTest::addColumn<QKeyCombination>("key");
  QTest::addColumn<QString>("clipboard");  // afterwards, NUL shown as "|"
  QTest::addColumn<QString>("cells");      // (1,1) and (2,1) afterwards

  const Qt::KeyboardModifiers shift = Qt::ShiftModifier,
                              ctrl = Qt::ControlModifier;
  const QString before = "P\tQ\t\r\n|";
  const QString copied = "a\tb\t\r\n|";
  QTest::newRow("shift+insert pastes")
      << (shift | Qt::Key_Insert) << before << "P,Q";
  QTest::newRow("shift+ctrl+insert pastes")
      << (shift | ctrl | Qt::Key_Insert) << before << "P,Q";
  QTest::newRow("ctrl+insert copies")
      << (ctrl | Qt::Key_Insert) << copied << "a,b";
  QTest::newRow("shift+delete cuts")
      << (shift | Qt::Key_Delete) << copied << ",";
  QTest::newRow("ctrl+c nothing") << (ctrl | Qt::Key_C) << before << "a,b";
  QTest::newRow("ctrl+x nothing") << (ctrl | Qt::Key_X) << before << "a,b";
  QTest::newRow("ctrl+v nothing") << (ctrl | Qt::Key_V) << before << "a,b";
  QTest::newRow("delete nothing")
      << QKeyCombination(Qt::Key_Delete) << before << "a,b";
  QTest::newRow("insert nothing")
      << QKeyCombination(Qt::Key_Insert) << before << "a,b";
  QTest::newRow("ctrl+delete nothing")
      << (ctrl | Qt::Key_Delete) << before << "a,b";
}

void TSheetGridKeysTest::ClipboardKeys() {
  QFETCH(QKeyCombination, key);
  TGridFixture grid(5, 5);
  TFakeClipboard clipboard;
  // The NUL is appended separately so the block ends in a real zero byte; the two-argument
  // constructor copies just the six bytes before it.
  clipboard.Block = std::string("P\tQ\t\r\n", 6) + '\0';
  grid.Grid().SetClipboard(&clipboard);
  grid.Put(1, 1, "a");
  grid.Put(2, 1, "b");
  grid.GoTo(1, 1);
  // Shift+Right makes the range (1, 1) to (2, 1), the two cells that copy, cut and paste act on.
  grid.Key(Qt::Key_Right, Qt::ShiftModifier);

  grid.Keys(key);
  // If Block no longer holds a value, the text none appears and fails every row. NUL becomes | so
  // the expected strings can show it.
  QString held = QString::fromStdString(clipboard.Block.value_or("none"))
                     .replace(QChar(0), '|');
  QTEST(held, "clipboard");
  QTEST(QString::fromStdString(grid.Cell(1, 1) + "," + grid.Cell(2, 1)),
        "cells");
  // None of the clipboard keys may open the editor.
  QVERIFY(!grid.Grid().EditorMode());
}

QTEST_MAIN(TSheetGridKeysTest)
#include "SheetGridKeysTest.moc"
