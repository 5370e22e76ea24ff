#include "sheet/SheetCellEdit.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QWheelEvent>

#include "sheet/SheetGrid.h"

TSheetCellEdit::TSheetCellEdit(TSheetGrid* grid)
    : QPlainTextEdit(grid->viewport()), FGrid(grid) {
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(false);
  setPalette(grid->palette());
  // Text inset by 2 pixels on the left, top and right, like the drawn text.
  document()->setDocumentMargin(0);
  setViewportMargins(2, 2, 2, 0);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  hide();
  connect(this, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
}

void TSheetCellEdit::Load(bool selectAll) {
  const TGridCoord current = FGrid->Current();
  FLoading = true;
  setPlainText(FGrid->DecodedCellText(current.Col, current.Row));
  FLoading = false;
  FCellBytes = FGrid->Cells(current.Col, current.Row);
  if (selectAll)
    this->selectAll();
  else
    moveCursor(QTextCursor::End);
}

void TSheetCellEdit::TextChanged() {
  if (FLoading) return;
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  std::optional<std::string> bytes = FGrid->EncodedText(text);
  if (!bytes) {
    // A character came in by a way that refuses nothing itself: the cell
    // keeps what it holds, and the editor shows that again.
    FGrid->ReselectEditor();
    return;
  }
  FCellBytes = std::move(*bytes);
  FGrid->EditorTextChanged(FCellBytes);
}

void TSheetCellEdit::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (!(event->modifiers() & Qt::AltModifier))
        FGrid->TabMove(event->key() == Qt::Key_Backtab || shift);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (FGrid->EditMultiline()) insertPlainText(QStringLiteral("\n"));
      break;
    case Qt::Key_Escape:
      break;  // the text stays as edited
    case Qt::Key_F2:
      moveCursor(QTextCursor::End);
      break;
    case Qt::Key_Insert:  // Shift before Ctrl, as on the grid
      if (shift)
        paste();
      else if (ctrl)
        copy();
      break;
    case Qt::Key_Delete:
      if (shift && !ctrl)
        cut();
      else
        QPlainTextEdit::keyPressEvent(event);
      break;
    default:
      // A character the cell's encoding cannot hold is refused (and the
      // user told so) before it reaches the text.
      if (event->text().isEmpty() || FGrid->AcceptsText(event->text()))
        QPlainTextEdit::keyPressEvent(event);
      break;
  }
  // Whatever the text box did not use (an arrow at the first line, say)
  // must not reach the grid, where it would move the current cell.
  event->accept();
}

void TSheetCellEdit::wheelEvent(QWheelEvent* event) {
  // The wheel belongs to the grid: it moves the current cell (and so
  // closes this editor).
  FGrid->wheelEvent(event);
}

void TSheetCellEdit::mousePressEvent(QMouseEvent* event) {
  FGrid->ReselectEditor();
  event->accept();
}

void TSheetCellEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
}

void TSheetCellEdit::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void TSheetCellEdit::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void TSheetCellEdit::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
}

void TSheetCellEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty() ||
      FGrid->AcceptsText(event->commitString())) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  // Refused: the composition goes on, nothing is committed.
  QInputMethodEvent uncommitted(event->preeditString(), event->attributes());
  QPlainTextEdit::inputMethodEvent(&uncommitted);
}

void TSheetCellEdit::insertFromMimeData(const QMimeData* source) {
  // Qt's own insert (6.4) crashes on data that holds no format at all, which
  // is what the X clipboard gives once the program that filled it has ended.
  if (!source || source->formats().isEmpty()) return;
  // Pasted or dropped text goes in whole or not at all.
  if (source->hasText() && !FGrid->AcceptsText(source->text())) return;
  QPlainTextEdit::insertFromMimeData(source);
}
