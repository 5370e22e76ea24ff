// What a screen reader gets from the grid: a table of cells named by their
// decoded text, with headings, the current cell as the focused child, the
// selection, the editor as editable text, and interfaces only for the cells
// asked for however large the grid. (The events reach a screen reader only
// through a desktop's accessibility bus; the end-to-end test through AT-SPI
// hears them.)

#include <QAccessible>

#include "GridFixture.h"
#include "sheet/SheetGridAccessible.h"

namespace {

// A small file's grid: 4 columns, 3 rows, the first of each fixed.
void PutTable(TGridFixture& grid) {
  const char* rows[3][4] = {{"", "name", "place", "caf\xC3\xA9"},
                            {"1", "Ann", "Oslo", "x"},
                            {"2", "Bo", "Lund", ""}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) grid.Put(col, row, rows[row][col]);
}

TSheetGridAccessible* TableOf(TSheetGrid& grid) {
  return dynamic_cast<TSheetGridAccessible*>(
      QAccessible::queryAccessibleInterface(&grid));
}

QString NameAt(QAccessibleTableInterface* table, int row, int col) {
  QAccessibleInterface* cell = table->cellAt(row, col);
  return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
}

}  // namespace

class TSheetGridAccessibleTest : public QObject {
  Q_OBJECT

 private slots:
  void TableOfDecodedCells();
  void Headings();
  void ChildIndexesAreCells();
  void GoneWithTheGrid();
  void OnlyCellsAskedForAreMade();
  void CurrentCellIsTheFocusedChild();
  void SelectionIsTheRange();
  void EditorIsEditableText();
};

void TSheetGridAccessibleTest::TableOfDecodedCells() {
  TGridFixture grid(4, 3);
  PutTable(grid);
  QAccessibleInterface* iface =
      QAccessible::queryAccessibleInterface(&grid.Grid());
  QCOMPARE(iface->role(), QAccessible::Table);
  QAccessibleTableInterface* table = iface->tableInterface();
  QVERIFY(table);
  QCOMPARE(table->rowCount(), 3);
  QCOMPARE(table->columnCount(), 4);
  QCOMPARE(NameAt(table, 1, 1), QStringLiteral("Ann"));
  QCOMPARE(NameAt(table, 0, 3), QStringLiteral("caf\u00E9"));  // UTF-8 decoded
  QCOMPARE(NameAt(table, 2, 3), QString());
  QCOMPARE(table->cellAt(1, 1)->role(), QAccessible::Cell);
  QCOMPARE(table->cellAt(3, 1), nullptr);  // outside the counts
  QCOMPARE(table->cellAt(1, 4), nullptr);

  // The counts follow the grid, and cells now outside them are gone.
  QAccessibleInterface* lastRow = table->cellAt(2, 1);
  grid.Grid().SetRowCount(2);
  QCOMPARE(table->rowCount(), 2);
  QVERIFY(!lastRow->isValid());
}

void TSheetGridAccessibleTest::Headings() {
  TGridFixture grid(4, 3);
  PutTable(grid);
  QAccessibleTableInterface* table = TableOf(grid.Grid());
  QCOMPARE(table->cellAt(0, 2)->role(), QAccessible::ColumnHeader);
  QCOMPARE(table->cellAt(2, 0)->role(), QAccessible::RowHeader);
  QAccessibleTableCellInterface* cell =
      table->cellAt(2, 2)->tableCellInterface();
  QCOMPARE(cell->columnHeaderCells().size(), 1);
  QCOMPARE(cell->columnHeaderCells()[0]->text(QAccessible::Name),
           QStringLiteral("place"));
  QCOMPARE(cell->rowHeaderCells()[0]->text(QAccessible::Name),
           QStringLiteral("2"));
  // A heading is its own: readers ask the first row's cell for the column's.
  QAccessibleInterface* heading = table->cellAt(0, 2);
  QCOMPARE(heading->tableCellInterface()->columnHeaderCells(),
           QList<QAccessibleInterface*>({heading}));
  QCOMPARE(table->columnDescription(2), QStringLiteral("place"));
  QCOMPARE(table->rowDescription(1), QStringLiteral("1"));

  // Without fixed rows and columns there are no headings.
  grid.Grid().SetFixedRows(0);
  grid.Grid().SetFixedCols(0);
  cell = table->cellAt(2, 2)->tableCellInterface();
  QVERIFY(cell->columnHeaderCells().isEmpty());
  QVERIFY(cell->rowHeaderCells().isEmpty());
  QCOMPARE(table->cellAt(0, 2)->role(), QAccessible::Cell);
  QCOMPARE(table->columnDescription(2), QString());
}

void TSheetGridAccessibleTest::ChildIndexesAreCells() {
  TGridFixture grid(4, 3);
  PutTable(grid);
  TSheetGridAccessible* table = TableOf(grid.Grid());
  QCOMPARE(table->childCount(), 12);
  for (int index = 0; index < 12; ++index) {
    QAccessibleInterface* child = table->child(index);
    QCOMPARE(child->tableCellInterface()->rowIndex(), index / 4);
    QCOMPARE(child->tableCellInterface()->columnIndex(), index % 4);
    QCOMPARE(table->indexOfChild(child), index);
    QCOMPARE(child->parent(), table);
  }
  QCOMPARE(table->child(12), nullptr);
}

void TSheetGridAccessibleTest::GoneWithTheGrid() {
  QAccessible::Id table, cell;
  {
    TGridFixture grid(4, 3);
    table = QAccessible::uniqueId(TableOf(grid.Grid()));
    cell = QAccessible::uniqueId(TableOf(grid.Grid())->cellAt(1, 1));
    QVERIFY(QAccessible::accessibleInterface(cell));
  }
  QCOMPARE(QAccessible::accessibleInterface(table), nullptr);
  QCOMPARE(QAccessible::accessibleInterface(cell), nullptr);
}

void TSheetGridAccessibleTest::OnlyCellsAskedForAreMade() {
  TGridFixture grid(800, 16000000);
  TSheetGridAccessible* table = TableOf(grid.Grid());
  grid.Settle();
  const int before = table->CellInterfaceCount();  // the focused cell's
  QVERIFY(before <= 1);
  // 12.8 billion cells: more than an int can count, so the children stop at
  // INT_MAX, and cellAt reaches them all.
  QCOMPARE(table->childCount(), INT_MAX);
  QCOMPARE(table->rowCount(), 16000000);
  grid.Put(799, 15999999, "last");
  QAccessibleInterface* last = table->cellAt(15999999, 799);
  QCOMPARE(last->text(QAccessible::Name), QStringLiteral("last"));
  QCOMPARE(table->cellAt(15999999, 799), last);  // the same, not a new one
  QCOMPARE(table->indexOfChild(last), -1);       // past INT_MAX
  QCOMPARE(table->CellInterfaceCount(), before + 1);

  // A reader walking far keeps at most the bound of them.
  for (int row = 1; row <= TSheetGridAccessible::MaxCellInterfaces + 10; ++row)
    QVERIFY(table->cellAt(row, 5));
  grid.Settle();
  QVERIFY(table->CellInterfaceCount() <=
          TSheetGridAccessible::MaxCellInterfaces);
}

void TSheetGridAccessibleTest::CurrentCellIsTheFocusedChild() {
  TGridFixture grid(4, 3);
  PutTable(grid);
  TSheetGridAccessible* table = TableOf(grid.Grid());
  grid.Key(Qt::Key_Right);
  grid.Key(Qt::Key_Down);
  QCOMPARE(table->focusChild(), table->cellAt(2, 2));
  QCOMPARE(table->focusChild()->text(QAccessible::Name),
           QStringLiteral("Lund"));
  QVERIFY(table->cellAt(2, 2)->state().focused);
  QVERIFY(!table->cellAt(2, 1)->state().focused);
  QVERIFY(!table->cellAt(0, 2)->state().focusable);  // a heading

  // Typed text reaches the cell, and so its name.
  grid.Type("Z");
  grid.Key(Qt::Key_Tab);
  QCOMPARE(table->cellAt(2, 2)->text(QAccessible::Name), QStringLiteral("Z"));
  QCOMPARE(table->focusChild(), table->cellAt(2, 3));

  // With the keyboard elsewhere no cell is focused.
  grid.Grid().window()->findChild<QLineEdit*>()->setFocus();
  QCOMPARE(table->focusChild(), nullptr);
  QVERIFY(!table->cellAt(2, 3)->state().focused);
}

void TSheetGridAccessibleTest::SelectionIsTheRange() {
  TGridFixture grid(4, 3);
  PutTable(grid);
  TSheetGridAccessible* table = TableOf(grid.Grid());
  grid.Key(Qt::Key_Right, Qt::ShiftModifier);
  grid.Key(Qt::Key_Down, Qt::ShiftModifier);
  grid.Settle();
  QCOMPARE(table->selectedCellCount(), 4);
  QStringList names;
  for (QAccessibleInterface* cell : table->selectedCells())
    names << cell->text(QAccessible::Name);
  QCOMPARE(names, QStringList({"Ann", "Oslo", "Bo", "Lund"}));
  QVERIFY(table->cellAt(2, 2)->state().selected);
  QVERIFY(!table->cellAt(2, 3)->state().selected);
  QVERIFY(!table->cellAt(0, 1)->tableCellInterface()->isSelected());
  // Columns 1 and 2 from the first row outside the headings to the last.
  QCOMPARE(table->selectedColumns(), QList<int>({1, 2}));
  QVERIFY(table->isColumnSelected(2));
  QCOMPARE(table->selectedRowCount(), 0);

  // A range of millions of cells lists a bounded few.
  grid.Grid().SetRowCount(2000000);
  grid.Grid().MoveCurrent(1, 1);
  grid.Grid().MoveCurrent(3, 1999999, /*extend=*/true);
  QCOMPARE(table->selectedCellCount(), 3 * 1999999);
  QCOMPARE(table->selectedCells().size(), TSheetGridAccessible::MaxListed);
  QCOMPARE(table->selectedRows().size(), TSheetGridAccessible::MaxListed);
  QCOMPARE(table->selectedRowCount(), 1999999);
}

void TSheetGridAccessibleTest::EditorIsEditableText() {
  TGridFixture grid(4, 3);
  PutTable(grid);
  grid.Key(Qt::Key_F2);
  grid.Type("ie");
  QVERIFY(grid.Editor());
  QAccessibleInterface* editor = TableOf(grid.Grid())->focusChild();
  QVERIFY(editor);
  QCOMPARE(editor->object(), grid.Editor());
  QCOMPARE(editor->role(), QAccessible::EditableText);
  QVERIFY(editor->editableTextInterface());
  QAccessibleTextInterface* text = editor->textInterface();
  QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Annie"));
  QCOMPARE(text->cursorPosition(), 5);
}

QTEST_MAIN(TSheetGridAccessibleTest)
#include "SheetGridAccessibleTest.moc"
