/*
 * Answers screen readers for one cell by reading the grid through the owning table at every call,
 * so its name, rectangle, role and state follow the grid as it changes. The answers check isValid
 * first, and isValid fails once the table is invalid or the counts shrink below the cell. An
 * invalid cell reports empty text, an empty rectangle and the invalid state. Header lookups return
 * the table's interfaces for cells in the fixed rows or fixed columns.
 */
#include "sheet/SheetCellAccessible.h"

#include <QWidget>
#include <QWindow>

#include "sheet/SheetGrid.h"
#include "sheet/SheetGridAccessible.h"

TSheetCellAccessible::TSheetCellAccessible(TSheetGridAccessible* table,
                                           int32_t col, int32_t row)
    : FTable(table), FCol(col), FRow(row) {}

TSheetGrid& TSheetCellAccessible::Grid() const { return *FTable->Grid(); }

void* TSheetCellAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableCellInterface)
    return static_cast<QAccessibleTableCellInterface*>(this);
  return nullptr;
}

bool TSheetCellAccessible::isValid() const {
  // By short-circuit, the grid is read only after the table reports itself valid. Only the upper
  // bounds are checked.
  return FTable->isValid() && FCol < Grid().ColCount() &&
         FRow < Grid().RowCount();
}

QWindow* TSheetCellAccessible::window() const { return FTable->window(); }

QAccessibleInterface* TSheetCellAccessible::parent() const { return FTable; }

QString TSheetCellAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) return QString();
  return Grid().DecodedCellText(FCol, FRow).left(MaxNameLength);
}

QRect TSheetCellAccessible::rect() const {
  if (!isValid()) return QRect();
  std::optional<QRect> cell = Grid().CellRect(FCol, FRow);
  if (!cell) return QRect();
  // CellRect is in viewport coordinates. Only the corner is mapped to global coordinates; the size
  // is kept as it is.
  return QRect(Grid().viewport()->mapToGlobal(cell->topLeft()), cell->size());
}

QAccessible::Role TSheetCellAccessible::role() const {
  // Fixed rows are tested first, so a corner cell that lies in both fixed rows and fixed columns
  // is a column header.
  if (FRow < Grid().FixedRows()) return QAccessible::ColumnHeader;
  if (FCol < Grid().FixedCols()) return QAccessible::RowHeader;
  return QAccessible::Cell;
}

QAccessible::State TSheetCellAccessible::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  TSheetGrid& grid = Grid();
  // Heading cells are neither focusable nor selectable. A cell counts as focused only while the
  // grid holds focus and no editor is open.
  if (!grid.IsHeadingCell(FCol, FRow)) {
    state.focusable = true;
    state.selectable = true;
    state.selected = isSelected();
    state.focused = grid.Current() == TGridCoord{FCol, FRow} &&
                    grid.hasFocus() && !grid.EditorMode();
  }
  // CellRect gives nothing for a cell scrolled out of view, past the viewport's edge, or in a
  // column of no width, and such a cell is marked offscreen.
  if (!grid.CellRect(FCol, FRow)) state.offscreen = true;
  return state;
}

bool TSheetCellAccessible::isSelected() const {
  const TCellRange range = Grid().Selection();
  return isValid() && !Grid().IsHeadingCell(FCol, FRow) && FCol >= range.Left &&
         FCol <= range.Right && FRow >= range.Top && FRow <= range.Bottom;
}

// The headings of a cell are the cells of the fixed rows in its column (and
// of the fixed columns in its row); a heading cell is among its own, which is
// how readers find a column's heading: as that of the table's first row.
QList<QAccessibleInterface*> TSheetCellAccessible::columnHeaderCells() const {
  // With no fixed rows the bottom bound is -1, so CellsIn runs no rows and the list is empty.
  return CellsIn(FCol, FCol, 0, Grid().FixedRows() - 1);
}

QList<QAccessibleInterface*> TSheetCellAccessible::rowHeaderCells() const {
  return CellsIn(0, Grid().FixedCols() - 1, FRow, FRow);
}

QList<QAccessibleInterface*> TSheetCellAccessible::CellsIn(
    int32_t left, int32_t right, int32_t top, int32_t bottom) const {
  QList<QAccessibleInterface*> cells;
  if (!isValid()) return cells;
  // Cells are listed row by row, left to right within each row.
  for (int32_t row = top; row <= bottom; ++row)
    for (int32_t col = left; col <= right; ++col)
      cells.append(FTable->Cell(col, row));
  return cells;
}

QAccessibleInterface* TSheetCellAccessible::table() const { return FTable; }
