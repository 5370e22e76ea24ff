// The core at its limits with inputs that only large memory reaches: a text
// of 2^31 lines, a cell of 4 GiB; and its worker threads when memory runs
// out on the worker or no thread can start. Nothing ends the program, nothing
// is cut or wrapped, and a failure leaves the grid as it was.

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "grid/FileText.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/reliability/Limits.h"

namespace {

constexpr size_t MiB = size_t(1) << 20;

// Counts, widths and the text of every cell within them (small grids only).
std::string Dump(const TCellGrid& grid) {
  std::string out = std::to_string(grid.ColCount()) + "x" +
                    std::to_string(grid.RowCount()) + ":";
  for (int32_t col = 0; col < grid.ColCount(); ++col)
    out += std::to_string(grid.ColWidths(col)) + ",";
  return out +
         std::string(
             grid.WriteCellsToStream('\t', TCellRange::WholeGrid())->Bytes());
}

// 2^31 lines are one more than the rows a grid holds: the load is refused
// before any cell changes. Nothing smaller reaches the limit of a load, as
// every line takes a byte.
TEST(LoadAtTheLimits, MoreLinesThanRowsAreRefused) {
  TCellGrid grid;
  grid.SetCells(1, 1, "kept");
  grid.SetColWidths(1, 77);
  const std::string before = Dump(grid);
  TTextBuffer text = TTextBuffer::Allocate(size_t(1) << 31);
  std::memset(text.Data.get(), '\n', size_t(1) << 31);
  text.Size = size_t(1) << 31;
  try {
    grid.LoadCellsFromText(std::move(text));
    FAIL() << "loaded " << grid.RowCount() << " rows";
  } catch (const EGridLimitError& e) {
    EXPECT_STREQ(EGridLimitError::TooManyLines().what(), e.what());
  }
  EXPECT_EQ(before, Dump(grid));
}

// A cell of 4 GiB and more is kept whole, not cut to its size's low 32 bits
// (nor read from the heap pointer, when those bits are 8 or fewer).
TEST(CellsAtTheLimits, ACellOf4GiBOrMoreIsKeptWhole) {
  for (size_t size : {(size_t(1) << 32) + 20, (size_t(1) << 32) + 5}) {
    // Untouched pages of the source read as zeros and take no memory.
    void* source = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(MAP_FAILED, source);
    char* bytes = static_cast<char*>(source);
    std::memcpy(bytes, "BEGIN", 5);
    std::memcpy(bytes + size - 3, "END", 3);
    {
      TCellGrid grid;
      grid.SetCells(2, 3, std::string_view(bytes, size));
      std::string_view cell = grid.CellView(2, 3);
      EXPECT_EQ(size, cell.size());
      EXPECT_EQ("BEGIN", cell.substr(0, 5));
      EXPECT_EQ("END", cell.substr(cell.size() - 3));
      EXPECT_GE(grid.CellMemoryBytes(), size);
      grid.SetCells(2, 3, "short");
      EXPECT_EQ("short", grid.Cells(2, 3));
    }
    munmap(source, size);
  }
}

// Rows enough for two bands of fitting, the worker's band full of cells
// that it must leave to the calling thread.
std::string TwoBandText(int rows, int deferredPerRow) {
  std::string deferred;
  for (int i = 0; i < deferredPerRow; ++i) deferred += "\xC3\xA9\t";
  std::string text;
  for (int row = 0; row < rows; ++row)
    text += row < rows / 2 ? "x\r\n" : deferred + "\r\n";
  return text;
}

// Memory runs out on the worker (its list of cells for the calling thread
// cannot grow): the fit raises it after the join, the widths stay.
TEST(FitThreadFaults, MemoryRunningOutOnTheWorkerPassesOn) {
  TCellGrid grid;
  TTableMeasurer measurer;
  grid.SetTextMeasurer(&measurer);
  grid.LoadCellsFromText(TTextBuffer::CopyOf(TwoBandText(70000, 400)));
  grid.SetColWidths(1, 77);
  const std::vector<int32_t> widths{grid.ColWidths(0), grid.ColWidths(1)};
  int code = RunInChild(
      [&] {
        try {
          grid.FitColumnWidths();
        } catch (const std::bad_alloc&) {
          return std::vector<int32_t>{grid.ColWidths(0), grid.ColWidths(1)} ==
                         widths
                     ? 0
                     : 2;
        }
        return 1;
      },
      TLimits::AddressSpaceOf(VirtualBytes() + 128 * MiB));
  EXPECT_EQ(0, code);
}

// No thread can start (no room for its stack): the work runs on the
// calling thread alone, to the same result. (No thread may have run in the
// process before: the system would give the new one the old one's stack.)
TEST(FitThreadFaults, NoThreadFallsBackToOne) {
  TCellGrid grid;
  TTableMeasurer measurer;
  grid.SetTextMeasurer(&measurer);
  grid.LoadCellsFromText(TTextBuffer::CopyOf(TwoBandText(70000, 1)));
  TCellGrid byColumn;
  byColumn.SetTextMeasurer(&measurer);
  byColumn.LoadCellsFromText(TTextBuffer::CopyOf(TwoBandText(70000, 1)));
  for (int32_t col = 0; col < byColumn.ColCount(); ++col)
    byColumn.FitColumnWidth(col);
  const std::string expected = Dump(byColumn);
  int code = RunInChild(
      [&] {
        grid.FitColumnWidths();
        return Dump(grid) == expected ? 0 : 1;
      },
      TLimits::AddressSpaceOf(VirtualBytes() + 4 * MiB));
  EXPECT_EQ(0, code);
}

TEST(ReadThreadFaults, NoThreadFallsBackToOne) {
  TTempFolder folder;
  std::string text(40 * MiB, 'r');  // read in two halves
  WriteFile(folder.Path("in.txt"), text);
  int code = RunInChild(
      [&] {
        TTextBuffer read = ReadFileText(folder.Path("in.txt"));
        return read.View() == text ? 0 : 1;
      },
      TLimits::AddressSpaceOf(VirtualBytes() + text.size() + 4 * MiB));
  EXPECT_EQ(0, code);
}

}  // namespace
