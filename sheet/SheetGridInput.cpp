// TSheetGrid: keyboard, mouse, wheel and column sizing.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "sheet/QtClipboard.h"
#include "sheet/SheetCellEdit.h"
#include "sheet/SheetGrid.h"

namespace {
// Sizing zone around a column's right border line: 3 pixels before the
// line, the line itself and 3 after it, 7 in all.
constexpr int SizingBefore = 3;
constexpr int SizingAfter = 4;
constexpr int MinDraggedWidth = 2;

bool IsTabKey(int key) { return key == Qt::Key_Tab || key == Qt::Key_Backtab; }

bool IsBackwardsTab(const QKeyEvent* event) {
  return event->key() == Qt::Key_Backtab ||
         (event->modifiers() & Qt::ShiftModifier);
}

// A key that types a character into the editor (Ctrl and Alt combinations
// are commands, not text).
bool TypesText(const QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
    return false;
  const QString text = event->text();
  return !text.isEmpty() && text[0].isPrint();
}
}  // namespace

bool TSheetGrid::event(QEvent* event) {
  // QWidget::event would spend Tab and Shift+Tab on moving the focus.
  if (event->type() == QEvent::KeyPress &&
      IsTabKey(static_cast<QKeyEvent*>(event)->key())) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void TSheetGrid::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool alt = event->modifiers() & Qt::AltModifier;

  if (IsTabKey(key)) {
    if (!alt) TabMove(IsBackwardsTab(event));
    event->setAccepted(!alt);
    return;
  }
  // While editing, the editor has the keys; whatever it let through is not
  // for the cells.
  if (EditorMode()) {
    event->ignore();
    return;
  }
  EnsureGeometry();
  bool handled = ClipboardKey(key, shift, ctrl);
  if (MoveKey(key, shift, ctrl)) {
    handled = true;
  } else if (key == Qt::Key_F2) {
    OpenEditor(TEditorOpening::CaretAtEnd);
    handled = true;
  } else if (key == Qt::Key_Backspace || TypesText(event)) {
    OpenEditor(TEditorOpening::BySelectEditText);
    QCoreApplication::sendEvent(FEditor, event);
    handled = true;
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter ||
             key == Qt::Key_Insert || key == Qt::Key_Delete) {
    handled = true;  // these do nothing to the cells (the clipboard keys aside)
  }
  UpdateView();
  event->setAccepted(handled);
}

bool TSheetGrid::ClipboardKey(int key, bool shift, bool ctrl) {
  void (TCellGrid::*command)() = nullptr;
  QString text;
  // Shift comes before Ctrl: Shift+Ctrl+Insert pastes.
  if (key == Qt::Key_Insert && shift) {
    command = &TCellGrid::PasteSelection;
    text = QString("Pasting…");
  } else if (key == Qt::Key_Insert && ctrl) {
    command = &TCellGrid::CopySelection;
    text = QString("Copying…");
  } else if (key == Qt::Key_Delete && shift) {
    command = &TCellGrid::CutSelection;
    text = QString("Cutting…");
  } else {
    return false;
  }
  auto work = [this, command] { (this->*command)(); };
  if (FLongWorkRunner)
    FLongWorkRunner->RunLongWork(text, work);
  else
    work();
  // Desktop text that the grid's encoding cannot hold pastes nothing.
  if (command == &TCellGrid::PasteSelection &&
      Clipboard() == FQtClipboard.get() && FQtClipboard->Refused())
    ShowRefusal(FQtClipboard->Refused());
  return true;
}

bool TSheetGrid::MoveKey(int key, bool shift, bool ctrl) {
  const TGridCoord at = Current();
  const int32_t rowPage = FullRows();
  const int32_t colPage = FullColsFrom(FLeftCol);
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      int step = key == Qt::Key_Up ? -1 : 1;
      if (ctrl)  // scrolls the view only
        SetViewOrigin(Stepped(FTopRow, step), FLeftCol);
      else
        MoveCurrent(at.Col, Stepped(at.Row, step), shift);
      return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
      int32_t step = ctrl ? colPage : 1;
      if (key == Qt::Key_Left) step = -step;
      if (ctrl) SetViewOrigin(FTopRow, Stepped(FLeftCol, step));
      MoveCurrent(Stepped(at.Col, step), at.Row, shift);
      return true;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      if (ctrl) {
        int32_t lastFull =
            std::min(Stepped(FTopRow, rowPage - 1), RowCount() - 1);
        MoveCurrent(at.Col, key == Qt::Key_PageUp ? FTopRow : lastFull, shift);
      } else {
        int32_t step = key == Qt::Key_PageUp ? -rowPage : rowPage;
        SetViewOrigin(Stepped(FTopRow, step), FLeftCol);
        MoveCurrent(at.Col, Stepped(at.Row, step), shift);
      }
      return true;
    }
    case Qt::Key_Home:
      MoveCurrent(FixedCols(), ctrl ? FixedRows() : at.Row, shift);
      return true;
    case Qt::Key_End:
      MoveCurrent(ColCount() - 1, ctrl ? RowCount() - 1 : at.Row, shift);
      return true;
    default:
      return false;
  }
}

void TSheetGrid::TabMove(bool backwards) {
  const TGridCoord at = Current();
  const TGridCoord next = TabTarget(backwards);
  if (next == at) return;
  // To the column first, then to the row: each step collapses the
  // selection and closes an open editor.
  MoveCurrent(next.Col, at.Row);
  MoveCurrent(next.Col, next.Row);
  UpdateView();
}

int32_t TSheetGrid::SizingColumnAt(QPoint pos) const {
  if (FixedRows() == 0 || pos.y() < 0 || pos.y() >= FixedRowsHeight())
    return -1;
  for (const TShownLine& col : ShownCols()) {
    if (col.Index < FixedCols()) continue;  // heading columns keep their width
    int line = col.Pos + col.Size;
    if (pos.x() >= line - SizingBefore && pos.x() < line + SizingAfter)
      return col.Index;
  }
  return -1;
}

void TSheetGrid::mousePressEvent(QMouseEvent* event) {
  EnsureGeometry();
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    int32_t sizing = SizingColumnAt(pos);
    if (sizing >= 0) {
      std::optional<QRect> cell = CellRect(sizing, 0);
      FSizingCol = sizing;
      FSizingLeft = cell->left();
      FSizingLine = cell->left() + cell->width();
      FSizingGrab = FSizingLine - pos.x();
      viewport()->update();
      return;
    }
  }
  std::optional<TGridCoord> cell = CellAt(pos);
  const bool onCell = event->button() == Qt::LeftButton && cell &&
                      !IsHeadingCell(cell->Col, cell->Row);
  if (onCell && *cell != Current()) {
    MoveCurrent(cell->Col, cell->Row);  // closes an open editor
  } else if (EditorMode()) {
    ReselectEditor();
  } else if (onCell) {
    MoveCurrent(cell->Col, cell->Row);  // collapses a range
    OpenEditor(TEditorOpening::BySelectEditText);
  }
  UpdateView();
}

void TSheetGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // The desktop delivers the second press of a double-click as this event
  // alone; it is a press like any other (on the cell that the first press
  // made current, it opens the editor).
  mousePressEvent(event);
}

void TSheetGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FSizingCol >= 0) {
    FSizingLine = pos.x() + FSizingGrab;
    viewport()->update();
    return;
  }
  if (event->buttons() == Qt::NoButton) {
    if (SizingColumnAt(pos) >= 0)
      viewport()->setCursor(Qt::SplitHCursor);
    else
      viewport()->unsetCursor();
  }
}

void TSheetGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (FSizingCol < 0 || event->button() != Qt::LeftButton) return;
  int32_t col = FSizingCol;
  int width = event->position().toPoint().x() + FSizingGrab - FSizingLeft;
  FSizingCol = -1;
  viewport()->update();
  if (width >= MinDraggedWidth) SetColWidths(col, width);
  UpdateView();
}

void TSheetGrid::wheelEvent(QWheelEvent* event) {
  // One row per notch; high-resolution wheels add up to whole notches.
  constexpr int Notch = QWheelEvent::DefaultDeltasPerStep;
  FWheelDelta += event->angleDelta().y();
  while (FWheelDelta >= Notch || FWheelDelta <= -Notch) {
    int down = FWheelDelta < 0 ? 1 : -1;
    FWheelDelta += down * Notch;
    TGridCoord at = Current();
    MoveCurrent(at.Col, Stepped(at.Row, down));
  }
  event->accept();
  UpdateView();
}
