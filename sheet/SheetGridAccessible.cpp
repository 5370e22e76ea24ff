/*
 * Presents a TSheetGrid to Qt's accessibility as a table whose cell interfaces are made only on
 * demand. Cell makes and registers a TSheetCellAccessible per position, caches its id in FCells
 * under a packed key, and DropCells deletes them all when the cache fills or on a reset. The
 * grid's static hooks (CellChanged, CellsReset, FocusIn) only record pending state. ViewUpdated
 * flushes that state through Announce in one pass: the reset first, then name changes, then the
 * selection, then the focus. Of lets each hook act only when the grid has an interface and
 * accessibility is active.
 */
#include "sheet/SheetGridAccessible.h"

#include <QWidget>
#include <algorithm>
#include <climits>

#include "sheet/SheetCellAccessible.h"
#include "sheet/SheetCellEdit.h"
#include "sheet/SheetGrid.h"

namespace {

// Row goes in the high 32 bits and column in the low ones, so each in-count cell gets its own key;
// for example, col 3 and row 2 give 0x0000000200000003.
quint64 KeyOf(int32_t col, int32_t row) {
  return (quint64(uint32_t(row)) << 32) | uint32_t(col);
}

// Qt's table API counts in int; for example, 100 columns × 30,000,000 rows = 3,000,000,000, which
// becomes 2147483647.
int ClampedToInt(int64_t value) {
  return static_cast<int>(std::min<int64_t>(value, INT_MAX));
}

// How many numbers from..to holds; none when from is -1.
int SpanLength(int32_t from, int32_t to) {
  // For example, 2..4 holds 3 numbers.
  return from < 0 ? 0 : to - from + 1;
}

// The numbers from..to, the first MaxListed of them; none when from is -1.
QList<int> Listed(int32_t from, int32_t to) {
  QList<int> numbers;
  // The from >= 0 test in the loop condition makes a span of -1 yield an empty list; a span of
  // 0..999999 yields only 0..1023.
  for (int32_t n = from;
       from >= 0 && n <= to && numbers.size() < TSheetGridAccessible::MaxListed;
       ++n)
    numbers.append(n);
  return numbers;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  // Any other class gets null, which leaves it to Qt's other factories.
  if (className == QLatin1String("TSheetGrid") && object->isWidgetType())
    return new TSheetGridAccessible(static_cast<TSheetGrid*>(object));
  return nullptr;
}

}  // namespace

TSheetGridAccessible::TSheetGridAccessible(TSheetGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {
  // This back-pointer is how the grid's hooks reach this interface through Of.
  grid->FAccessible = this;
}

TSheetGridAccessible::~TSheetGridAccessible() {
  // The cells go first; the grid's link is cleared only when Grid() still returns a grid.
  DropCells();
  if (TSheetGrid* grid = Grid()) grid->FAccessible = nullptr;
}

TSheetGrid* TSheetGridAccessible::Grid() const {
  return static_cast<TSheetGrid*>(widget());
}

QAccessibleInterface* TSheetGridAccessible::Cell(int32_t col,
                                                 int32_t row) const {
  TSheetGrid* grid = Grid();
  // Heading cells are inside these counts, so they get interfaces too.
  if (col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount())
    return nullptr;
  const quint64 key = KeyOf(col, row);
  // A missing key yields id 0, which falls through to making a new interface.
  if (QAccessible::Id id = FCells.value(key))
    return QAccessible::accessibleInterface(id);
  // The drop is queued only when the count equals the cap exactly; cells made before it runs are
  // dropped with the rest.
  if (FCells.size() == MaxCellInterfaces) {
    // Dropped later, from the event loop: the reader may be holding some of
    // them in the very call that asks for this one.
    QMetaObject::invokeMethod(
        grid,
        [self = const_cast<TSheetGridAccessible*>(this)] { self->DropCells(); },
        Qt::QueuedConnection);
  }
  auto* cell = new TSheetCellAccessible(const_cast<TSheetGridAccessible*>(this),
                                        col, row);
  // From here Qt's registry owns the interface; DropCells deletes it through its id.
  FCells.insert(key, QAccessible::registerAccessibleInterface(cell));
  return cell;
}

void TSheetGridAccessible::DropCells() {
  for (QAccessible::Id id : std::as_const(FCells))
    QAccessible::deleteAccessibleInterface(id);
  FCells.clear();
  // Pending name changes refer to interfaces that no longer exist, so they go too.
  FChanged.clear();
}

// --- QAccessibleInterface ---

void* TSheetGridAccessible::interface_cast(QAccessible::InterfaceType type) {
  // Qt reaches the table interface through this same object.
  if (type == QAccessible::TableInterface)
    return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role TSheetGridAccessible::role() const {
  return QAccessible::Table;
}

// The children are the cells, row by row; a grid too large for an int index
// shows its first INT_MAX cells as children, and all of them through cellAt.
int TSheetGridAccessible::childCount() const {
  return ClampedToInt(int64_t(Grid()->ColCount()) * Grid()->RowCount());
}

QAccessibleInterface* TSheetGridAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  const int32_t cols = Grid()->ColCount();
  // Children are numbered row by row; with 5 columns, index 12 is col 2, row 2.
  return Cell(index % cols, index / cols);
}

int TSheetGridAccessible::indexOfChild(
    const QAccessibleInterface* child) const {
  auto* cell = dynamic_cast<const TSheetCellAccessible*>(child);
  // Interfaces of another table, or ones no longer valid, have no index here.
  if (!cell || cell->parent() != this || !cell->isValid()) return -1;
  const int64_t index = int64_t(cell->Row()) * Grid()->ColCount() + cell->Col();
  // Cells past the first INT_MAX are reachable only through cellAt.
  return index < childCount() ? static_cast<int>(index) : -1;
}

QAccessibleInterface* TSheetGridAccessible::childAt(int x, int y) const {
  TSheetGrid* grid = Grid();
  // Qt gives screen coordinates; CellAt expects viewport coordinates.
  const QPoint pos = grid->viewport()->mapFromGlobal(QPoint(x, y));
  if (!grid->viewport()->rect().contains(pos)) return nullptr;
  std::optional<TGridCoord> cell = grid->CellAt(pos);
  return cell ? Cell(cell->Col, cell->Row) : nullptr;
}

QAccessibleInterface* TSheetGridAccessible::focusChild() const {
  TSheetGrid* grid = Grid();
  // While the editor is open, focus is reported on the editor, not on the cell.
  if (grid->EditorMode())
    return QAccessible::queryAccessibleInterface(grid->InplaceEditor());
  if (!grid->hasFocus()) return nullptr;
  return Cell(grid->Current().Col, grid->Current().Row);
}

// --- QAccessibleTableInterface ---

QAccessibleInterface* TSheetGridAccessible::cellAt(int row, int column) const {
  // Qt passes the row first; Cell takes the column first.
  return Cell(column, row);
}

int TSheetGridAccessible::columnCount() const { return Grid()->ColCount(); }

int TSheetGridAccessible::rowCount() const { return Grid()->RowCount(); }

QString TSheetGridAccessible::columnDescription(int column) const {
  // A column's heading is its cell in row 0, and there is none without fixed rows.
  if (Grid()->FixedRows() == 0 || column >= Grid()->ColCount()) return {};
  return HeadingText(column, 0);
}

QString TSheetGridAccessible::rowDescription(int row) const {
  if (Grid()->FixedCols() == 0 || row >= Grid()->RowCount()) return {};
  return HeadingText(0, row);
}

QString TSheetGridAccessible::HeadingText(int32_t col, int32_t row) const {
  if (col < 0 || row < 0) return {};
  // The text is cut to the length that cell names are allowed.
  return Grid()->DecodedCellText(col, row).left(
      TSheetCellAccessible::MaxNameLength);
}

int TSheetGridAccessible::selectedCellCount() const {
  const TCellRange range = Grid()->Selection();
  // For example, columns 1..3 and rows 2..5 make 3 × 4 = 12 cells.
  return ClampedToInt(int64_t(range.Right - range.Left + 1) *
                      (range.Bottom - range.Top + 1));
}

QList<QAccessibleInterface*> TSheetGridAccessible::selectedCells() const {
  const TCellRange range = Grid()->Selection();
  QList<QAccessibleInterface*> cells;
  for (int32_t row = range.Top; row <= range.Bottom; ++row)
    for (int32_t col = range.Left; col <= range.Right; ++col) {
      // At most MaxListed cells are listed, however large the range.
      if (cells.size() == MaxListed) return cells;
      cells.append(Cell(col, row));
    }
  return cells;
}

TCellRange TSheetGridAccessible::WholeColumnsAndRows() const {
  // Cells outside the headings are all that can be selected: a column is
  // selected when the range spans all of its rows, a row likewise.
  TSheetGrid* grid = Grid();
  const TCellRange range = grid->Selection();
  const bool allRows =
      range.Top == grid->FixedRows() && range.Bottom == grid->RowCount() - 1;
  const bool allCols =
      range.Left == grid->FixedCols() && range.Right == grid->ColCount() - 1;
  TCellRange whole;  // -1: none
  if (allRows) whole.Left = range.Left, whole.Right = range.Right;
  if (allCols) whole.Top = range.Top, whole.Bottom = range.Bottom;
  return whole;
}

int TSheetGridAccessible::selectedColumnCount() const {
  const TCellRange whole = WholeColumnsAndRows();
  return SpanLength(whole.Left, whole.Right);
}

int TSheetGridAccessible::selectedRowCount() const {
  const TCellRange whole = WholeColumnsAndRows();
  return SpanLength(whole.Top, whole.Bottom);
}

QList<int> TSheetGridAccessible::selectedColumns() const {
  const TCellRange whole = WholeColumnsAndRows();
  return Listed(whole.Left, whole.Right);
}

QList<int> TSheetGridAccessible::selectedRows() const {
  const TCellRange whole = WholeColumnsAndRows();
  return Listed(whole.Top, whole.Bottom);
}

bool TSheetGridAccessible::isColumnSelected(int column) const {
  const TCellRange whole = WholeColumnsAndRows();
  return whole.Left >= 0 && column >= whole.Left && column <= whole.Right;
}

bool TSheetGridAccessible::isRowSelected(int row) const {
  const TCellRange whole = WholeColumnsAndRows();
  return whole.Top >= 0 && row >= whole.Top && row <= whole.Bottom;
}

// --- What the grid tells screen readers ---

void TSheetGridAccessible::Install() {
  // Installing the factory twice would register it twice; this static flag runs it once per
  // program.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

TSheetGridAccessible* TSheetGridAccessible::Of(TSheetGrid& grid) {
  // A pointer test first: a load calls in for every row it adds.
  return grid.FAccessible && QAccessible::isActive() ? grid.FAccessible
                                                     : nullptr;
}

void TSheetGridAccessible::GridDestroyed(TSheetGrid& grid) {
  // Deleting through the registry runs the destructor, which drops the cells and clears
  // FAccessible.
  if (grid.FAccessible)
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(grid.FAccessible));
}

void TSheetGridAccessible::CellChanged(TSheetGrid& grid, int32_t col,
                                       int32_t row) {
  TSheetGridAccessible* table = Of(grid);
  const quint64 key = KeyOf(col, row);
  // Only cells that a reader has seen: nobody listens to the others.
  if (table && table->FCells.contains(key)) table->FChanged.insert(key);
}

void TSheetGridAccessible::CellsReset(TSheetGrid& grid) {
  // Reset is only flagged here; the cells are dropped in Announce.
  if (TSheetGridAccessible* table = Of(grid)) table->FReset = true;
}

void TSheetGridAccessible::FocusIn(TSheetGrid& grid) {
  if (TSheetGridAccessible* table = Of(grid)) table->FFocusPending = true;
}

void TSheetGridAccessible::ViewUpdated(TSheetGrid& grid) {
  if (TSheetGridAccessible* table = Of(grid)) table->Announce();
}

void TSheetGridAccessible::Announce() {
  TSheetGrid* grid = Grid();
  if (FReset) {
    FReset = false;
    // Cells are dropped before the reset event, so a reader that asks again gets fresh interfaces.
    DropCells();
    QAccessibleTableModelChangeEvent reset(
        this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
    FFocusPending = true;  // the focused cell's interface went too
  }
  for (quint64 key : std::as_const(FChanged)) {
    // Each changed key is resolved through its cached id and, where an interface is found, told to
    // the reader as a name change.
    if (QAccessibleInterface* cell =
            QAccessible::accessibleInterface(FCells.value(key))) {
      QAccessibleEvent changed(cell, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&changed);
    }
  }
  FChanged.clear();

  const TCellRange selection = grid->Selection();
  // The selection is announced only when the range differs from the one last announced.
  if (!(selection == FSelection)) {
    FSelection = selection;
    QAccessibleEvent changed(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&changed);
  }
  // The editor, while open, has the focus and announces itself.
  const TGridCoord current = grid->Current();
  // The focus is announced again after a reset or a FocusIn, or when the current cell moved since
  // the last announcement.
  if (grid->hasFocus() && !grid->EditorMode() &&
      (FFocusPending || current != FFocused)) {
    FFocusPending = false;
    FFocused = current;
    if (QAccessibleInterface* cell = Cell(current.Col, current.Row)) {
      QAccessibleEvent focused(cell, QAccessible::Focus);
      QAccessible::updateAccessibility(&focused);
    }
  }
}
