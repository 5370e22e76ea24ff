/*
 * Connects the cell model to a Qt scroll area. The model's View hooks only set flags and call
 * RequestUpdate. The queued update then rebuilds the column layout, scrolls to the current cell if
 * asked, clamps the view origin, syncs the scroll bars and places the editor. The view origin is
 * FTopRow and FLeftCol, the first scrolled row and column after the fixed ones. The geometry
 * helpers convert between rows, column offsets and viewport pixels using a fixed row span and
 * TColumnLayout. The in-place editor is made on first opening, writes through EditorTextChanged,
 * and is reloaded when its cell changes behind it.
 */
#include "sheet/SheetGrid.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

#include "sheet/QtClipboard.h"
#include "sheet/QtTextMeasurer.h"
#include "sheet/SheetCellEdit.h"
#include "sheet/SheetGridAccessible.h"

namespace {
// The font that cells and headings ask for; the system substitutes what it
// has. Kerning is off so that the measurer's per-character sums match the
// painted text.
QFont CellFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  font.setKerning(false);
  return font;
}

}  // namespace

// Adds in 64 bits and clamps to the int32 range, so Stepped(INT32_MAX - 1, 5) gives INT32_MAX
// rather than wrapping negative.
int32_t TSheetGrid::Stepped(int32_t from, int64_t by) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(from + by, INT32_MIN, INT32_MAX));
}

TSheetGrid::TSheetGrid(QWidget* parent)
    : QAbstractScrollArea(parent),
      FHeadingFont(CellFont()),
      FMeasurer(std::make_unique<TQtTextMeasurer>()),
      FQtClipboard(std::make_unique<TQtClipboard>()) {
  // The widget font is set before ApplyFonts, so the measurer's grid cache gets the unkerned cell
  // font.
  setFont(CellFont());
  ApplyFonts();
  SetTextMeasurer(FMeasurer.get());
  SetClipboard(FQtClipboard.get());

  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // The view follows a scroll-bar thumb only when it is released.
  verticalScrollBar()->setTracking(false);
  horizontalScrollBar()->setTracking(false);
  viewport()->setMouseTracking(true);  // for the sizing cursor
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  TSheetGridAccessible::Install();
  RequestUpdate();
}

TSheetGrid::~TSheetGrid() {
  // The editor writes to the cells on every change; it must go while the
  // model is still whole.
  delete FEditor;
  FEditor = nullptr;
  TSheetGridAccessible::GridDestroyed(*this);
}

// The editor widget survives closing; only FEditorOpen says whether it is in use.
bool TSheetGrid::EditorMode() const { return FEditor && FEditorOpen; }

TSheetCellEdit* TSheetGrid::InplaceEditor() const { return FEditor; }

// Settles any pending layout and scroll first, so the caller gets the origin the next paint will
// use.
int32_t TSheetGrid::TopRow() {
  EnsureGeometry();
  return FTopRow;
}

int32_t TSheetGrid::LeftCol() {
  EnsureGeometry();
  return FLeftCol;
}

void TSheetGrid::ApplyFonts() {
  FMeasurer->SetFont(TCellFont::Grid, font());
  FMeasurer->SetFont(TCellFont::Heading, FHeadingFont);
  if (FEditor) FEditor->setFont(font());
}

// --- View hooks ---

void TSheetGrid::ViewCloseEditor() {
  if (!EditorMode()) return;
  FEditorOpen = false;
  // Focus goes back to the grid only when the editor or one of its children holds it, so closing
  // does not take focus from another widget.
  QWidget* focused = window()->focusWidget();
  if (focused == FEditor || FEditor->isAncestorOf(focused)) setFocus();
  FEditor->hide();
  RequestUpdate();
}

void TSheetGrid::ViewCellChanged(int32_t col, int32_t row) {
  RequestUpdate();
  TSheetGridAccessible::CellChanged(*this, col, row);
  // Writes made by the editor itself are skipped; otherwise each keystroke would reload the editor
  // and reset its caret and selection.
  if (EditorMode() && !FEditorWriting && TGridCoord{col, row} == Current())
    ReselectEditor();
}

void TSheetGrid::ViewInvalidateGrid() {
  RequestUpdate();
  // Cells may have changed wholesale (a row cleared, a file read): the
  // editor must not go on showing, and later write back, text that its cell
  // no longer holds.
  if (EditorMode() && !FEditorWriting) {
    TGridCoord current = Current();
    // Reloading only when the bytes differ keeps the caret and selection through updates that left
    // this cell alone.
    if (CellView(current.Col, current.Row) != FEditor->CellBytes())
      ReselectEditor();
  }
}

void TSheetGrid::ViewCountsChanged() {
  // The layout is only marked here; EnsureGeometry rebuilds it before its next use.
  FColumnsDirty = true;
  RequestUpdate();
  TSheetGridAccessible::CellsReset(*this);
}

void TSheetGrid::ViewColWidthsChanged() {
  FColumnsDirty = true;
  RequestUpdate();
}

void TSheetGrid::ViewScrollToCurrent() {
  HideRefusal();  // it spoke of the cell that was current
  // The scroll waits for EnsureGeometry, which rebuilds the column layout first, because
  // ScrollToShow reads column offsets.
  FScrollPending = true;
  RequestUpdate();
}

void TSheetGrid::ViewScrollToTopLeft() {
  FScrollPending = false;
  SetViewOrigin(FixedRows(), FixedCols());
  RequestUpdate();
}

// --- View state ---

void TSheetGrid::RequestUpdate() {
  // One queued update however often the model calls: a load that grows the
  // grid a row at a time must not touch scroll bars or layout per row.
  if (FUpdateQueued) return;
  FUpdateQueued = true;
  // The queued lambda runs from the event loop after the caller returns. Clearing the flag first
  // lets an update triggered during UpdateView, such as by SetViewOrigin, queue another one.
  QMetaObject::invokeMethod(
      this,
      [this] {
        FUpdateQueued = false;
        UpdateView();
        viewport()->update();
        TSheetGridAccessible::ViewUpdated(*this);
      },
      Qt::QueuedConnection);
}

void TSheetGrid::EnsureGeometry() {
  if (FColumnsDirty) {
    FColumns.Rebuild(*this);
    FColumnsDirty = false;
  }
  if (FScrollPending) {
    FScrollPending = false;
    ScrollToShow(Current());
  }
  // The clamp keeps the origin out of the fixed area and off pages past the end after the counts
  // or the viewport shrink.
  SetViewOrigin(std::clamp(FTopRow, FixedRows(), MaxTopRow()),
                std::clamp(FLeftCol, FixedCols(), MaxLeftCol()));
}

void TSheetGrid::SetViewOrigin(int32_t topRow, int32_t leftCol) {
  if (topRow == FTopRow && leftCol == FLeftCol) return;
  FTopRow = topRow;
  FLeftCol = leftCol;
  HideRefusal();  // it would point at another cell now
  // A picture that differs from the view makes the user edit the wrong cell.
  RequestUpdate();
}

void TSheetGrid::UpdateView() {
  EnsureGeometry();
  UpdateScrollBars();
  PlaceEditor();
}

void TSheetGrid::UpdateScrollBars() {
  // A value change can reach scrollContentsBy, and while this flag is set it is ignored there, so
  // syncing the bars does not write back into the origin.
  FSyncingBars = true;
  QScrollBar* vertical = verticalScrollBar();
  vertical->setRange(FixedRows(), MaxTopRow());
  vertical->setPageStep(FullRows());
  vertical->setValue(FTopRow);
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(FixedCols(), MaxLeftCol());
  // The page step depends on where the view starts, because columns differ in width.
  horizontal->setPageStep(FullColsFrom(FLeftCol));
  horizontal->setValue(FLeftCol);
  FSyncingBars = false;
}

void TSheetGrid::ScrollToShow(TGridCoord cell) {
  int32_t top = FTopRow;
  // With 20 full rows and top 100, row 130 gives top 111, which puts the row last in view.
  if (cell.Row < top)
    top = cell.Row;
  else if (cell.Row >= Stepped(top, FullRows()))
    top = cell.Row - FullRows() + 1;

  int32_t left = FLeftCol;
  if (cell.Col < left) {
    left = cell.Col;
  } else {
    // The leftmost start from which the cell still fits; the cell itself
    // when it is wider than the view.
    int64_t room = viewport()->width() - FixedColsWidth();
    // end is the cell's last pixel without its grid line; a column of no width counts as ending
    // where it starts.
    int64_t end = FColumns.Offset(cell.Col) +
                  std::max<int64_t>(FColumns.Span(cell.Col) - 1, 0);
    // FirstFrom gives the first column starting at or after end - room, the leftmost start from
    // which that pixel is still in view.
    int32_t fits = FColumns.FirstFrom(FixedCols(), end - room);
    left = std::max(left, std::min(fits, cell.Col));
  }
  SetViewOrigin(top, left);
}

// A row takes its height plus one line; a negative default height counts as 0, so the span is at
// least 1 and the divisions by it are safe.
int TSheetGrid::RowSpan() const { return std::max(DefaultRowHeight(), 0) + 1; }

int64_t TSheetGrid::FixedRowsHeight() const {
  return int64_t(FixedRows()) * RowSpan();
}

int64_t TSheetGrid::FixedColsWidth() const {
  return FColumns.Offset(FixedCols());
}

int32_t TSheetGrid::FullRows() const {
  int64_t room = viewport()->height() - FixedRowsHeight();
  // At least one row counts as full even in a viewport shorter than a row, so paging moves by one
  // row or more.
  return std::max<int32_t>(1, Stepped(0, room / RowSpan()));
}

int32_t TSheetGrid::FullColsFrom(int32_t left) const {
  int64_t room = viewport()->width() - FixedColsWidth();
  // Counts columns whose cells end within the room, with the trailing line allowed one pixel past
  // it: with room 100 and spans 50 and 51 from left, ColAt(101) is left + 2, so 2 columns are
  // full.
  int32_t end = FColumns.ColAt(FColumns.Offset(left) + room + 1);
  return std::max(1, end - left);
}

int32_t TSheetGrid::MaxTopRow() const {
  // With no more rows than a page, this gives FixedRows and the view stays at the first scrolled
  // row.
  return std::max(FixedRows(), RowCount() - FullRows());
}

int32_t TSheetGrid::MaxLeftCol() const {
  int64_t room = viewport()->width() - FixedColsWidth();
  // The smallest left column from which the end of the last column still fits in the room.
  int32_t left =
      FColumns.FirstFrom(FixedCols(), FColumns.Offset(ColCount()) - room);
  return std::clamp(left, FixedCols(), ColCount() - 1);
}

std::vector<TSheetGrid::TShownLine> TSheetGrid::ShownCols() const {
  std::vector<TShownLine> shown;
  const int width = viewport()->width();
  auto add = [&](int32_t from, int32_t to, int64_t origin) {
    // NextShown skips columns of no width, so they get no entry. Listing stops at the first column
    // that starts past the right edge.
    for (int32_t col = FColumns.NextShown(from); col < to;
         col = FColumns.NextShown(col + 1)) {
      int64_t x = origin + FColumns.Offset(col);
      if (x >= width) break;
      shown.push_back(
          {col, static_cast<int>(x), static_cast<int>(FColumns.Span(col) - 1)});
    }
  };
  add(0, FixedCols(), 0);
  // Shifts the scrolled columns so that FLeftCol starts right after the fixed ones.
  add(FLeftCol, ColCount(), FixedColsWidth() - FColumns.Offset(FLeftCol));
  return shown;
}

std::vector<TSheetGrid::TShownLine> TSheetGrid::ShownRows() const {
  std::vector<TShownLine> shown;
  const int height = viewport()->height();
  const int span = RowSpan();
  int64_t y = 0;
  for (int32_t row = 0; row < FixedRows() && y < height; ++row, y += span)
    shown.push_back({row, static_cast<int>(y), span - 1});
  // Scrolled rows start directly below the last fixed row.
  for (int32_t row = FTopRow; row < RowCount() && y < height; ++row, y += span)
    shown.push_back({row, static_cast<int>(y), span - 1});
  return shown;
}

std::optional<QRect> TSheetGrid::CellRect(int32_t col, int32_t row) {
  EnsureGeometry();
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
    return std::nullopt;
  // Scrolled cells before the view origin have no place on screen, not even under the fixed area.
  if (col >= FixedCols() && col < FLeftCol) return std::nullopt;
  if (row >= FixedRows() && row < FTopRow) return std::nullopt;
  int64_t x = col < FixedCols() ? FColumns.Offset(col)
                                : FixedColsWidth() + FColumns.Offset(col) -
                                      FColumns.Offset(FLeftCol);
  int64_t y = row < FixedRows()
                  ? int64_t(row) * RowSpan()
                  : FixedRowsHeight() + int64_t(row - FTopRow) * RowSpan();
  int64_t width = FColumns.Span(col) - 1;
  // A column of no width gives a width of -1 and has no rectangle. A cell starting past the right
  // or bottom edge has none either, while a cell cut by the edge keeps its full rectangle.
  if (width < 0 || x >= viewport()->width() || y >= viewport()->height())
    return std::nullopt;
  return QRect(static_cast<int>(x), static_cast<int>(y),
               static_cast<int>(width), RowSpan() - 1);
}

std::optional<TGridCoord> TSheetGrid::CellAt(QPoint pos) const {
  if (pos.x() < 0 || pos.y() < 0) return std::nullopt;
  int64_t fixedHeight = FixedRowsHeight();
  // The row is kept in 64 bits, so FTopRow plus the rows of a tall viewport cannot overflow before
  // the count check.
  int64_t row = pos.y() < fixedHeight
                    ? pos.y() / RowSpan()
                    : FTopRow + (pos.y() - fixedHeight) / RowSpan();
  int64_t fixedWidth = FixedColsWidth();
  int32_t col =
      pos.x() < fixedWidth
          ? FColumns.ColAt(pos.x())
          : FColumns.ColAt(FColumns.Offset(FLeftCol) + (pos.x() - fixedWidth));
  // ColAt gives ColCount past the last column, which this check turns into no cell.
  if (row >= RowCount() || col >= ColCount()) return std::nullopt;
  return TGridCoord{col, static_cast<int32_t>(row)};
}

// --- Editor ---

void TSheetGrid::OpenEditor(TEditorOpening how) {
  if (!FEditor) {
    FEditor = new TSheetCellEdit(this);
    FEditor->setFont(font());
  }
  FEditorOpen = true;
  // FEditorOpen is set before UpdateView because PlaceEditor does nothing while the editor is
  // closed; this places the editor over the current cell before it loads.
  UpdateView();
  // The text is selected whole only when opened that way and SelectEditText() is true.
  FEditor->Load(how == TEditorOpening::BySelectEditText && SelectEditText());
  FEditor->show();
  FEditor->setFocus();
  viewport()->update();
}

void TSheetGrid::ReselectEditor() {
  // Reloads the cell's bytes and the selection as on opening, after the cell changed behind the
  // editor or the editor's text was refused.
  FEditor->Load(SelectEditText());
  FEditor->setFocus();
}

void TSheetGrid::PlaceEditor() {
  if (!EditorMode()) return;
  TGridCoord current = Current();
  std::optional<QRect> cell = CellRect(current.Col, current.Row);
  // Out of view the editor stays open (and keeps the keyboard) out of sight.
  FEditor->setGeometry(cell ? *cell
                            : QRect(-0x4000, -0x4000, 64, DefaultRowHeight()));
}

void TSheetGrid::EditorTextChanged(const std::string& text) {
  TGridCoord current = Current();
  // Marks the write as the editor's own, so ViewCellChanged and ViewInvalidateGrid, if called
  // while the cells are being set, do not reload over the text being typed. The rollback resets
  // the flag on any exit.
  QScopedValueRollback<bool> writing(FEditorWriting, true);
  SetCells(current.Col, current.Row, text);
}

// --- Qt event handlers ---

void TSheetGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    if (font().kerning()) {  // measuring and painting agree only without it
      QFont unkerned = font();
      unkerned.setKerning(false);
      // setFont raises another FontChange, which then applies the fonts; returning here avoids
      // applying the kerned font first.
      setFont(unkerned);
      return;
    }
    ApplyFonts();
    RequestUpdate();
  } else if (event->type() == QEvent::PaletteChange && FEditor) {
    FEditor->setPalette(palette());
  }
}

void TSheetGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Focus given to the grid passes on to an open editor, which holds the keyboard while it is
  // open.
  if (EditorMode()) FEditor->setFocus();
  viewport()->update();
  TSheetGridAccessible::FocusIn(*this);
  RequestUpdate();  // which announces the current cell
}

void TSheetGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  RequestUpdate();
}

void TSheetGrid::scrollContentsBy(int, int) {
  // Ignored while UpdateScrollBars sets the values. Otherwise a released thumb moves the origin,
  // and EnsureGeometry clamps it on the next update.
  if (FSyncingBars) return;
  SetViewOrigin(verticalScrollBar()->value(), horizontalScrollBar()->value());
}
