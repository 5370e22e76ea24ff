#pragma once
// What screen readers see of TSheetGrid: the grid as an accessible table of
// ColCount x RowCount cells, heading cells included, whose cells' names are
// their text decoded as the grid draws it. Headings come from the fixed rows
// and columns, the current cell is the focused child and the selected range
// the selection.
//
// The table is virtual: a cell's interface is made only when a screen reader
// asks for that cell, and at most MaxCellInterfaces are kept, so a grid of
// millions of rows costs what the reader looks at, not what the grid holds.
//
// The grid tells screen readers what changed through the functions at the
// end of this file; each does nothing until a screen reader listens and has
// asked for the grid. They
// announce in one go, from the grid's queued view update, so that a load that
// changes millions of cells announces once.

#include <QAccessibleWidget>
#include <QHash>
#include <QSet>
#include <cstdint>

#include "grid/CellRange.h"

class TSheetGrid;

class TSheetGridAccessible : public QAccessibleWidget,
                             public QAccessibleTableInterface {
 public:
  // Cell interfaces kept at most; past it they are all dropped (a screen
  // reader asks again for what it still needs).
  static constexpr int MaxCellInterfaces = 4096;
  // Cells listed at most where a reader asks for all selected cells, rows or
  // columns of a range that may span millions.
  static constexpr int MaxListed = 1024;

  explicit TSheetGridAccessible(TSheetGrid* grid);
  ~TSheetGridAccessible() override;

  TSheetGrid* Grid() const;
  // The interface of a cell inside the counts, made on first use.
  QAccessibleInterface* Cell(int32_t col, int32_t row) const;
  // How many cell interfaces exist now.
  int CellInterfaceCount() const { return static_cast<int>(FCells.size()); }

  // --- QAccessibleInterface (Qt's names) ---
  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::Role role() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // --- QAccessibleTableInterface (Qt's names; rows before columns) ---
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedColumnCount() const override;
  int selectedRowCount() const override;
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override;
  QList<int> selectedRows() const override;
  bool isColumnSelected(int column) const override;
  bool isRowSelected(int row) const override;
  // The range is chosen with the keyboard only; readers cannot select.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // --- What the grid tells screen readers ---
  // Makes every TSheetGrid use this interface; once per program.
  static void Install();
  // The grid is going: its interfaces go first, while it is whole.
  static void GridDestroyed(TSheetGrid& grid);
  // A cell's text changed.
  static void CellChanged(TSheetGrid& grid, int32_t col, int32_t row);
  // Counts or fixed counts changed: every cell may be another.
  static void CellsReset(TSheetGrid& grid);
  // The grid took the keyboard focus.
  static void FocusIn(TSheetGrid& grid);
  // The view is up to date: announce what changed since the last time.
  static void ViewUpdated(TSheetGrid& grid);

 private:
  static TSheetGridAccessible* Of(TSheetGrid& grid);
  void DropCells();
  void Announce();
  // Columns (rows) fully inside the selected range; -1 for none.
  TCellRange WholeColumnsAndRows() const;
  QString HeadingText(int32_t col, int32_t row) const;

  // Cell interfaces by position: (row << 32) | col.
  mutable QHash<quint64, QAccessible::Id> FCells;
  QSet<quint64> FChanged;  // cells with interfaces whose text changed
  bool FReset = false;
  bool FFocusPending = false;
  TGridCoord FFocused{-1, -1};  // the cell last announced as focused
  TCellRange FSelection{-1, -1, -1, -1};
};
