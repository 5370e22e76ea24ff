#pragma once
// TSheetCellEdit: the in-place editor of TSheetGrid. A borderless multi-line
// text box laid exactly over the current cell. It shows the cell's bytes
// decoded in the grid's encoding, and every change of its text is written
// to the cell at once, encoded again, line breaks as CR LF. Opening it never
// changes the cell: bytes that do not decode, or line breaks other than
// CR LF, stay as they are until the user edits the text. A character that
// the encoding cannot hold is refused as it is typed, pasted or dropped.

#include <QPlainTextEdit>
#include <string>

class TSheetGrid;

class TSheetCellEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  // The editor lives in the grid's viewport and writes to the grid.
  explicit TSheetCellEdit(TSheetGrid* grid);

  // Shows the current cell's text: all of it selected, or the caret at its
  // end.
  void Load(bool selectAll);
  // The bytes of the cell as the editor last loaded or wrote them.
  const std::string& CellBytes() const { return FCellBytes; }

 protected:
  // --- Qt event handlers (Qt's names) ---
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // A press of any button on the editor selects its text anew as on opening
  // and does nothing else: no caret placed, no drag selection, no context
  // menu, no paste of the X primary selection on release.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void TextChanged();

  TSheetGrid* FGrid;
  std::string FCellBytes;
  bool FLoading = false;
};
