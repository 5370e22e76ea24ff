// The column layout against positions summed column by column, for grids
// of many columns with empty ones alone, in runs and over whole stretches.

#include <QTest>
#include <random>
#include <vector>

#include "grid/CellGrid.h"
#include "sheet/ColumnLayout.h"

class TColumnLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void AgreesWithSummingEveryColumn_data();
  void AgreesWithSummingEveryColumn();
};

namespace {

// Where each column starts, and its span, summed plainly.
struct TPlain {
  // Holds one entry per column plus a last one that is the total width, starting from 0.
  std::vector<int64_t> Offsets;  // one more than the columns
  // A hidden column spans 0, since its two offsets are equal.
  int64_t Span(size_t col) const { return Offsets[col + 1] - Offsets[col]; }
};

// A column of positive width takes that width plus one, and a zero or negative width takes
// nothing. For example, widths {3, 0, 2} give offsets {0, 4, 4, 7}.
TPlain PlainOf(const std::vector<int32_t>& widths) {
  TPlain plain{{0}};
  for (int32_t width : widths)
    plain.Offsets.push_back(plain.Offsets.back() + (width > 0 ? width + 1 : 0));
  return plain;
}

}  // namespace

void TColumnLayoutTest::AgreesWithSummingEveryColumn_data() {
  QTest::addColumn<std::vector<int32_t>>("widths");
  // The fixed seed gives the same rows on every run. Each column is empty with a chance of
  // emptyPercent in a hundred, and otherwise has a width of 1 to 4.
  std::mt19937 random(7);
  auto widths = [&](int count, int emptyPercent) {
    std::vector<int32_t> w(static_cast<size_t>(count));
    for (int32_t& width : w)
      width = int(random() % 100) < emptyPercent ? 0 : int(random() % 4) + 1;
    return w;
  };
  QTest::newRow("one column") << std::vector<int32_t>{3};
  // 64 and 65 sit on either side of 64, as do the start columns 63, 64 and 65 below.
  QTest::newRow("64 columns") << widths(64, 20);
  QTest::newRow("65 columns") << widths(65, 20);
  QTest::newRow("1000, a few empty") << widths(1000, 10);
  QTest::newRow("1000, most empty") << widths(1000, 97);
  QTest::newRow("1000, all empty") << widths(1000, 100);
  // Starts with no empty columns, then hides a run of 600 columns (100 to 699). The last ten get
  // negative widths, which count as empty, so the grid ends on hidden columns.
  std::vector<int32_t> runs = widths(1000, 0);
  for (int col = 100; col < 700; ++col) runs[size_t(col)] = 0;
  for (int col = 990; col < 1000; ++col) runs[size_t(col)] = -5;
  QTest::newRow("empty over whole blocks and at the end") << runs;
}

void TColumnLayoutTest::AgreesWithSummingEveryColumn() {
  QFETCH(std::vector<int32_t>, widths);
  const int32_t count = static_cast<int32_t>(widths.size());
  TCellGrid grid;
  grid.SetColCount(count);
  for (int32_t col = 0; col < count; ++col)
    grid.SetColWidths(col, widths[size_t(col)]);
  TColumnLayout layout;
  layout.Rebuild(grid);
  const TPlain plain = PlainOf(widths);
  const int64_t end = plain.Offsets.back();

  QCOMPARE(layout.Count(), count);
  // Columns two past each end check that Offset clamps to [0, count]: Offset(-1) is 0, and
  // Offset(count + 1) is the total.
  for (int32_t col = -2; col <= count + 2; ++col) {
    int32_t inside = std::clamp(col, 0, count);
    QCOMPARE(layout.Offset(col), plain.Offsets[size_t(inside)]);
    if (col >= 0 && col < count) {
      QCOMPARE(layout.Span(col), plain.Span(size_t(col)));
      // The expected next shown column is the first at or after col with a nonzero span, or count
      // if none follows.
      int32_t shown = col;
      while (shown < count && plain.Span(size_t(shown)) == 0) ++shown;
      QCOMPARE(layout.NextShown(col), shown);
    }
  }
  for (int64_t offset = -2; offset <= end + 2; ++offset) {
    // Offsets at or past the end match no column, so count is expected there, and 0 is expected
    // for negative offsets.
    int32_t covering = count;
    for (int32_t col = 0; col < count; ++col)
      if (plain.Offsets[size_t(col)] <= offset &&
          offset < plain.Offsets[size_t(col) + 1]) {
        covering = col;
        break;
      }
    QCOMPARE(layout.ColAt(offset), offset < 0 ? 0 : covering);
    for (int32_t from : {0, 1, 63, 64, 65, count / 2, count - 1, count}) {
      // Skips start columns beyond count, such as 63, 64 and 65 in the one-column row.
      if (from < 0 || from > count) continue;
      // Expects the first column at or after from whose start is not below offset. With offsets
      // {0, 4, 4, 7}, an offset of 4 from 0 gives column 1.
      int32_t first = from;
      while (first < count && plain.Offsets[size_t(first)] < offset) ++first;
      QCOMPARE(layout.FirstFrom(from, offset), first);
    }
  }
}

QTEST_MAIN(TColumnLayoutTest)
#include "ColumnLayoutTest.moc"
