#pragma once
// TSheetGrid: the cell grid on screen. A custom-painted scroll area that
// shows a TCellGrid, scrolls by whole rows and columns, handles keys, mouse,
// wheel and column sizing, and hosts the in-place editor TSheetCellEdit.
//
// Rows and columns are addressed by index, never by absolute pixel offset,
// so grids of any row count scroll without overflow. Work that model changes
// ask of the view (scroll bars, repaint) is coalesced into one queued update;
// user input brings the view up to date before its handler returns.
//
// Sources: SheetGrid.cpp (view state, hooks, editor), SheetGridInput.cpp
// (keys, mouse, wheel, column sizing), SheetGridPaint.cpp (drawing),
// SheetGridText.cpp (cell bytes as characters).

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/CellGrid.h"
#include "sheet/ColumnLayout.h"

class QLabel;
class QTimer;
class TSheetCellEdit;
class TSheetGridAccessible;
class TQtTextMeasurer;
class TQtClipboard;

// Runs the control's own long commands (copy, cut and paste from the keys)
// for the program, which shows their progress while the grid's Progress is
// told how far they have come, and keeps the window open until they end.
class TLongWorkRunner {
 public:
  virtual ~TLongWorkRunner() = default;
  // `text` says what is being done, for the progress window.
  virtual void RunLongWork(const QString& text,
                           const std::function<void()>& work) = 0;
};

class TSheetGrid : public QAbstractScrollArea, public TCellGrid {
  Q_OBJECT

 public:
  explicit TSheetGrid(QWidget* parent = nullptr);
  ~TSheetGrid() override;

  // Whether the editor's text is selected when it opens; read anew each time.
  bool SelectEditText() const { return FSelectEditText; }
  void SetSelectEditText(bool value) { FSelectEditText = value; }
  // Whether the editor is multi-line (Enter inserts a line break).
  bool EditMultiline() const { return FEditMultiline; }
  void SetEditMultiline(bool value) { FEditMultiline = value; }

  // True while the cell editor is open over the current cell.
  bool EditorMode() const;
  // The editor; null until it first opens, hidden while browsing.
  TSheetCellEdit* InplaceEditor() const;

  // Where the clipboard keys' commands run; not owned. Without one they run
  // as they are.
  void SetLongWorkRunner(TLongWorkRunner* runner) { FLongWorkRunner = runner; }

  // The font of heading cells; the grid's own font (QWidget::font) is used
  // for all other cells.
  QFont HeadingFont() const { return FHeadingFont; }

  // The first row and column outside the headings that the view shows.
  // Reading them brings the view up to date with the model first.
  int32_t TopRow();
  int32_t LeftCol();
  // Where a cell lies in the viewport's coordinates, without its grid
  // lines; nothing when it is not in view.
  std::optional<QRect> CellRect(int32_t col, int32_t row);

  // A cell's text as it is drawn and edited: its bytes decoded in the
  // grid's encoding (Encoding()).
  QString DecodedCellText(int32_t col, int32_t row) const;

 protected:
  // --- View hooks of the model ---
  void ViewCloseEditor() override;
  void ViewCellChanged(int32_t col, int32_t row) override;
  void ViewInvalidateGrid() override;
  void ViewCountsChanged() override;
  void ViewColWidthsChanged() override;
  void ViewScrollToCurrent() override;
  void ViewScrollToTopLeft() override;
  void ViewEncodingChanged() override;

  // --- Qt event handlers (Qt's names) ---
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class TSheetCellEdit;
  friend class TSheetGridAccessible;  // finds the cell under a point

  // A column or row in view: its index and where its cell starts and how
  // wide (high) it is, in viewport pixels, grid line excluded.
  struct TShownLine {
    int32_t Index;
    int Pos;
    int Size;
  };
  enum class TEditorOpening { CaretAtEnd, BySelectEditText };

  // --- View state (SheetGrid.cpp) ---
  // from + by, kept within int32_t: pages and wheels near the last row.
  static int32_t Stepped(int32_t from, int64_t by);
  void RequestUpdate();
  void EnsureGeometry();
  // The one place where the view's top row and left column change: the
  // scroll bars, the editor's place and the picture follow in the queued
  // update, whatever moved them. EnsureGeometry keeps them inside the grid.
  void SetViewOrigin(int32_t topRow, int32_t leftCol);
  void UpdateView();
  void UpdateScrollBars();
  void ScrollToShow(TGridCoord cell);
  int RowSpan() const;
  int64_t FixedRowsHeight() const;
  int64_t FixedColsWidth() const;
  int32_t FullRows() const;
  int32_t FullColsFrom(int32_t left) const;
  int32_t MaxTopRow() const;
  int32_t MaxLeftCol() const;
  std::vector<TShownLine> ShownCols() const;
  std::vector<TShownLine> ShownRows() const;
  std::optional<TGridCoord> CellAt(QPoint pos) const;
  void ApplyFonts();

  // --- Editor (SheetGrid.cpp) ---
  void OpenEditor(TEditorOpening how);
  void ReselectEditor();
  void PlaceEditor();
  void EditorTextChanged(const std::string& text);

  // --- Input (SheetGridInput.cpp) ---
  bool ClipboardKey(int key, bool shift, bool ctrl);
  bool MoveKey(int key, bool shift, bool ctrl);
  void TabMove(bool backwards);
  int32_t SizingColumnAt(QPoint pos) const;

  // --- Cell bytes as characters (SheetGridText.cpp) ---
  QString DecodedText(std::string_view bytes) const;
  // The bytes of a text in the grid's encoding. Nothing when the text holds
  // a character that the encoding cannot; the user is then shown which.
  std::optional<std::string> EncodedText(QStringView text);
  // True when the text can be written in the grid's encoding (as above).
  bool AcceptsText(QStringView text);
  // Beeps and says, in a tip beside the current cell, which character was
  // refused. The tip stays a few seconds, until the view or the current
  // cell moves; it is a child of the viewport, so keys do not hide it.
  void ShowRefusal(char32_t ch);
  void HideRefusal();

  // --- Drawing (SheetGridPaint.cpp) ---
  struct TPaintContext;
  void PaintCell(TPaintContext& context, int32_t col, int32_t row,
                 const QRect& cell);
  void PaintText(TPaintContext& context, std::string_view text,
                 const QRect& box);

  bool FSelectEditText = true;
  bool FEditMultiline = false;
  QFont FHeadingFont;

  std::unique_ptr<TQtTextMeasurer> FMeasurer;
  std::unique_ptr<TQtClipboard> FQtClipboard;
  TLongWorkRunner* FLongWorkRunner = nullptr;
  TSheetCellEdit* FEditor = nullptr;  // a child of the viewport
  bool FEditorOpen = false;
  bool FEditorWriting = false;      // the cell is being set from the editor
  QLabel* FRefusalTip = nullptr;    // a child of the viewport
  QTimer* FRefusalTimer = nullptr;  // hides the tip

  TColumnLayout FColumns;
  int32_t FTopRow = 0;
  int32_t FLeftCol = 0;
  bool FColumnsDirty = true;
  bool FScrollPending = false;
  bool FUpdateQueued = false;
  bool FSyncingBars = false;

  // A screen reader's view of the grid, once one has asked for it; made and
  // owned by Qt's accessibility, which sets and clears this.
  TSheetGridAccessible* FAccessible = nullptr;

  int FWheelDelta = 0;
  int32_t FSizingCol = -1;  // the column whose border is being dragged
  int FSizingLeft = 0;      // its left edge, viewport x
  int FSizingLine = 0;      // where its border line is dragged to
  int FSizingGrab = 0;      // border line minus the pointer at the press
};
