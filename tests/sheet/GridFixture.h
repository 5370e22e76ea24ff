#pragma once
// A shown TSheetGrid, set up as the main window sets it up, and the verbs
// that widget tests drive it with. Keys go where the keyboard focus is (the
// grid or its open editor); mouse events go, as on the desktop, to the
// widget under the pointer (the open editor over the current cell, else the
// grid's viewport), and pass on to its parents when it ignores them.

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <string>

#include "grid/Clipboard.h"
#include "sheet/SheetCellEdit.h"
#include "sheet/SheetGrid.h"

// Holds one block, as the desktop clipboard would, and counts the puts.
class TFakeClipboard : public TClipboard {
 public:
  bool Open() override { return true; }
  void Close() override {}
  bool Put(TClipboardFormat, const std::string& block) override {
    Block = block;
    ++Puts;
    return true;
  }
  std::optional<std::string> Get(TClipboardFormat) override { return Block; }

  std::optional<std::string> Block;
  int Puts = 0;
};

class TGridFixture {
 public:
  TGridFixture(int cols, int rows, int fixedCols = 1, int fixedRows = 1)
      : FWindow(std::make_unique<QWidget>()),
        FGrid(new TSheetGrid(FWindow.get())) {
    // A neighbour that would take the focus if Tab left the grid.
    auto* layout = new QVBoxLayout(FWindow.get());
    layout->addWidget(FGrid);
    layout->addWidget(new QLineEdit(FWindow.get()));
    FGrid->SetDefaultRowHeight(18);
    FGrid->SetEditMultiline(true);
    FGrid->SetColCount(cols);
    FGrid->SetRowCount(rows);
    FGrid->SetFixedCols(fixedCols);
    FGrid->SetFixedRows(fixedRows);
    FGrid->setFixedSize(400, 300);
    FWindow->show();
    QApplication::setActiveWindow(FWindow.get());
    FGrid->setFocus();
    (void)QTest::qWaitForWindowActive(FWindow.get());
    Settle();
  }

  TSheetGrid& Grid() { return *FGrid; }
  TSheetCellEdit* Editor() {
    return FGrid->EditorMode() ? FGrid->InplaceEditor() : nullptr;
  }

  // Lets the grid's queued view update run.
  void Settle() { QCoreApplication::processEvents(); }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(FocusTarget(), static_cast<Qt::Key>(key), modifiers);
  }
  void Keys(QKeyCombination combination) {
    Key(combination.key(), combination.keyboardModifiers());
  }
  // Types each character as a key of its own; one that no key of a US
  // keyboard gives comes as the text of an unknown key, as an input method
  // or a compose sequence sends it.
  void Type(const QString& text) {
    for (QChar ch : text) {
      if (ch.unicode() < 0x80)
        QTest::keyClick(FocusTarget(), ch.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, FocusTarget(), Qt::Key_unknown,
                            QString(ch), Qt::NoModifier);
    }
  }

  void GoTo(int col, int row) {
    FGrid->MoveCurrent(col, row);
    Settle();
  }
  void Put(int col, int row, const std::string& text) {
    FGrid->SetCells(col, row, text);
  }
  // Loads grid text as File > Open does, which decides the encoding.
  void Load(const std::string& text) {
    FGrid->LoadCellsFromText(TTextBuffer::CopyOf(text));
    Settle();
  }
  std::string Cell(int col, int row) const { return FGrid->Cells(col, row); }
  QPoint Current() const {
    return {FGrid->Current().Col, FGrid->Current().Row};
  }
  QPoint Anchor() const { return {FGrid->Anchor().Col, FGrid->Anchor().Row}; }

  QRect RectOf(int col, int row) {
    return FGrid->CellRect(col, row).value_or(QRect());
  }
  QPoint CenterOf(int col, int row) { return RectOf(col, row).center(); }
  // A press and release at a point of the viewport. The right button also
  // asks for a context menu after the press, as the X platform does; a menu
  // that appears is counted and closed.
  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = WidgetAt(at);
    const QPoint local = target->mapFrom(FGrid->viewport(), at);
    QTest::mousePress(target, button, modifiers, local);
    if (button == Qt::RightButton) {
      QTimer::singleShot(0, [this] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
          ++MenusShown;
          menu->close();
        }
      });
      QContextMenuEvent menu(QContextMenuEvent::Mouse, local,
                             target->mapToGlobal(local), modifiers);
      QApplication::sendEvent(target, &menu);
      Settle();
    }
    QTest::mouseRelease(target, button, modifiers, local);
  }
  void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(CenterOf(col, row), button, modifiers);
  }
  // A double-click as the desktop delivers it: press and release, then the
  // second press as a double-click event (to whatever is now under the
  // pointer), then its release.
  void DoubleClick(int col, int row) {
    const QPoint at = CenterOf(col, row);
    Press(at);
    QWidget* target = WidgetAt(at);
    const QPoint local = target->mapFrom(FGrid->viewport(), at);
    QMouseEvent second(QEvent::MouseButtonDblClick, local,
                       target->mapToGlobal(local), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &second);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(FGrid->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(FGrid->viewport(), to);
    QTest::mouseRelease(FGrid->viewport(), Qt::LeftButton, Qt::NoModifier, to);
  }
  // Notches of the wheel: positive away from the user (up).
  void Wheel(int notches, QWidget* target = nullptr) {
    if (!target) target = FGrid->viewport();
    QPoint at = target->rect().center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(),
                      QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }

  // What the tip beside the current cell says of a refused character;
  // empty while none shows.
  QString Refusal() const {
    auto* tip = FGrid->findChild<QLabel*>(QStringLiteral("RefusalTip"));
    return tip && tip->isVisible() ? tip->text() : QString();
  }

  int MenusShown = 0;  // context menus that a right press opened

 private:
  QWidget* WidgetAt(QPoint at) {
    QWidget* child = FGrid->viewport()->childAt(at);
    return child ? child : FGrid->viewport();
  }
  QWidget* FocusTarget() {
    QWidget* focused = FGrid->window()->focusWidget();
    return focused ? focused : FGrid;
  }

  std::unique_ptr<QWidget> FWindow;
  TSheetGrid* FGrid;  // owned by the window
};
