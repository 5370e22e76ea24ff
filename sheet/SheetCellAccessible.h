#pragma once
// What screen readers see of one cell of TSheetGrid: a table cell (a column
// heading in the fixed rows, a row heading in the fixed columns) named by its
// text. Made and owned by the grid's TSheetGridAccessible, and valid while
// the cell lies inside the grid's counts.

#include <QAccessibleInterface>
#include <cstdint>

class TSheetGrid;
class TSheetGridAccessible;

class TSheetCellAccessible : public QAccessibleInterface,
                             public QAccessibleTableCellInterface {
 public:
  // A name longer than this is cut: a screen reader reads a cell, not a
  // book, and the whole text of a cell of megabytes would choke the bus
  // that carries it.
  static constexpr int MaxNameLength = 10000;

  TSheetCellAccessible(TSheetGridAccessible* table, int32_t col, int32_t row);

  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }

  // --- QAccessibleInterface (Qt's names) ---
  void* interface_cast(QAccessible::InterfaceType type) override;
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;

  // --- QAccessibleTableCellInterface (Qt's names) ---
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  int columnIndex() const override { return FCol; }
  int rowIndex() const override { return FRow; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  TSheetGrid& Grid() const;
  // The interfaces of the cells in the rectangle, bounds included.
  QList<QAccessibleInterface*> CellsIn(int32_t left, int32_t right, int32_t top,
                                       int32_t bottom) const;

  TSheetGridAccessible* FTable;
  int32_t FCol, FRow;
};
