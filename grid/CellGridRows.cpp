// Large pastes and cuts of TCellGrid: a band of many rows written again, each
// row one line of a new text that the store keeps, as a load keeps a file.
// Setting the cells one by one would make every row a row of its own cells,
// at many times the memory and time.

#include <algorithm>
#include <optional>

#include "grid/CellGrid.h"
#include "grid/RowText.h"
#include "platform/MemoryPages.h"

namespace {

// A band of fewer rows, and fewer cells, than these is set cell by cell:
// quick enough, and no text of its own for the store to keep. A few long
// lines are written again as many rows are: set one by one, their cells
// would each become a cell of its own, at many times the time and memory.
constexpr int64_t RewriteFromRows = 1024;
constexpr uint64_t RewriteFromCells = 65536;
// A row that would need more empty cells than this before the pasted ones is
// set cell by cell: as a line it would cost a tab for each.
constexpr uint64_t MaxPadding = 64;
// Rows between two reports of progress.
constexpr uint64_t ProgressRows = 65536;

// What a row takes in place of its cells from Left on: the first cells of a
// pasted line, or empty cells.
struct TNewCells {
  GridText::TCellSpan Span;  // cells as they stand in the pasted line
  uint64_t EmptyCells = 0;

  static TNewCells OfLine(std::string_view line, uint64_t width) {
    return {
        GridText::CellSpan(line, GridText::Tab, 0, static_cast<size_t>(width)),
        0};
  }
  static TNewCells Empty(uint64_t width) { return {{}, width}; }
  uint64_t Cells() const { return Span.Cells + EmptyCells; }
};

// A row that is a line (or empty) as it is to be: its cells before `left`,
// the new cells, and its cells after them. Empty cells at the end are left
// out, so a cut never pads a row and a line ends with its last text.
class TNewLine {
 public:
  TNewLine(std::string_view line, int64_t left, const TNewCells& cells)
      : FCells(cells),
        FBefore(GridText::CellSpan(line, GridText::Tab, 0,
                                   static_cast<size_t>(left))),
        FAfter(
            GridText::CellSpan(line.substr(FBefore.Bytes.size()), GridText::Tab,
                               static_cast<size_t>(cells.Cells()), SIZE_MAX)),
        FTail(cells.Span.HoldsText() || FAfter.HoldsText()),
        FPadding(FTail ? static_cast<uint64_t>(left) - FBefore.Cells : 0) {}

  // Empty cells that the line needs before the new ones.
  uint64_t Padding() const { return FPadding; }
  bool HoldsText() const { return FTail || FBefore.HoldsText(); }

  // Writes the line and a row end.
  template <class TSink>
  void Write(TSink& out) const {
    auto writeSpan = [&out](const GridText::TCellSpan& span) {
      out.Append(span.Bytes);
      if (!span.Closed) out.Repeat(GridText::Tab, 1);
    };
    writeSpan(FBefore);
    if (FTail) {
      out.Repeat(GridText::Tab, FPadding);
      writeSpan(FCells.Span);
      out.Repeat(GridText::Tab, FCells.EmptyCells);
      writeSpan(FAfter);
    }
    out.Append(GridText::RowEnd);
  }

 private:
  const TNewCells& FCells;
  GridText::TCellSpan FBefore, FAfter;
  bool FTail;  // anything to write from `left` on
  uint64_t FPadding;
};

}  // namespace

bool TCellGrid::RewriteRows(TCellRange range,
                            std::optional<std::string_view> lines) {
  if (range.Left < 0 || range.Top < 0 || range.Right < range.Left ||
      range.Bottom < range.Top || range.Right >= FColCount ||
      range.Bottom >= FRowCount)
    return false;
  const uint64_t width = static_cast<uint64_t>(range.Right - range.Left) + 1;
  const int64_t height = int64_t(range.Bottom) - range.Top + 1;
  if (height < RewriteFromRows &&
      static_cast<uint64_t>(height) * width < RewriteFromCells)
    return false;
  // A paste reaches no further than its text has lines, and a cut changes
  // only rows that hold text: a range of mostly empty rows costs nothing.
  const int64_t last =
      lines ? std::min<int64_t>(range.Bottom,
                                range.Top + int64_t(lines->size()) - 1)
            : range.Bottom;
  auto forEachRowOfTheRange = [&](auto&& fn) {
    if (lines) {
      for (int64_t row = range.Top; row <= last; ++row)
        fn(static_cast<int32_t>(row));
      return;
    }
    for (int64_t row = FStore.RowWithTextFrom(range.Top); row <= last;
         row = FStore.RowWithTextFrom(row + 1))
      fn(static_cast<int32_t>(row));
  };
  // Calls fn(row, cells) for every row that changes, in order.
  auto forEachRow = [&](auto&& fn) {
    if (!lines) {
      forEachRowOfTheRange(
          [&](int32_t row) { fn(row, TNewCells::Empty(width)); });
      return;
    }
    GridText::TLineReader reader(*lines);
    std::string_view line;
    for (int64_t row = range.Top; row <= last && reader.Next(line); ++row) {
      // An empty line sets no cell but takes its row.
      if (!line.empty())
        fn(static_cast<int32_t>(row), TNewCells::OfLine(line, width));
    }
  };

  // The new text's memory is taken once, for at least its size, before it
  // is written in one pass; of the pages beyond what is written only a few
  // MiB are made present. Per row that is a line: its own bytes, a tab closing a cell,
  // empty cells up to the new ones, the new cells (a pasted line and a tab
  // closing it) and a row end.
  uint64_t bound = lines ? lines->size() : 0;
  uint64_t rows = 0;
  forEachRowOfTheRange([&](int32_t row) {
    ++rows;
    std::string_view line;  // stays empty for an empty row
    if (!FStore.RowLine(row, line) && FStore.IsOwnedRow(row)) return;
    bound += line.size() + 1 +
             std::min<uint64_t>(static_cast<uint64_t>(range.Left), MaxPadding) +
             (lines ? 1 : width) + GridText::RowEnd.size();
  });
  if (rows == 0) return true;
  char* bytes = nullptr;
  const std::optional<uint64_t> start = StreamErrorOnOutOfMemory([&] {
    if (bound > SIZE_MAX / 2) throw std::bad_alloc();
    TTextBuffer text = TTextBuffer::Allocate(static_cast<size_t>(bound));
    text.Size = static_cast<size_t>(bound);
    bytes = text.Data.get();
    if (lines) FStore.ReserveRows(range.Top, static_cast<int32_t>(last));
    return FStore.AddText(std::move(text));
  });
  if (!start) return false;

  // From here on no row fails for want of memory, but for the rare row that
  // is one of cells of its own or would need many empty cells (its cells
  // are set one by one), or whose line is long enough (16 MiB) for the
  // places of its cells to be noted.
  size_t offset = 0;
  uint64_t done = 0;
  TPagesAhead pages(bytes, static_cast<size_t>(bound));
  forEachRow([&](int32_t row, const TNewCells& cells) {
    if (FProgress && done % ProgressRows == 0) FProgress->Progress(done, rows);
    ++done;
    pages.Reached(offset);
    std::string_view line;  // stays empty for an empty row
    const bool owned = !FStore.RowLine(row, line) && FStore.IsOwnedRow(row);
    std::optional<TNewLine> newLine;
    if (!owned) newLine.emplace(line, range.Left, cells);
    if (owned || newLine->Padding() > MaxPadding) {
      GridText::TCellReader reader(cells.Span.Bytes, GridText::Tab);
      std::string_view cell;
      for (uint64_t k = 0; k < cells.Cells(); ++k)
        FStore.Set(static_cast<int32_t>(range.Left + int64_t(k)), row,
                   reader.Next(cell) ? cell : std::string_view());
      return;
    }
    if (!newLine->HoldsText()) {
      FStore.ClearRow(row);
      return;
    }
    RowText::TMemorySink sink{bytes + offset};
    newLine->Write(sink);
    const size_t length = static_cast<size_t>(sink.At - (bytes + offset)) -
                          GridText::RowEnd.size();
    std::string_view written(bytes + offset, length);
    offset += length + GridText::RowEnd.size();
    if (!FStore.SetRowLine(row, *start + (written.data() - bytes), length)) {
      FStore.ClearRow(row);
      GridText::TCellReader reader(written, GridText::Tab);
      std::string_view cell;
      for (int32_t col = 0; reader.Next(cell); ++col)
        FStore.Set(col, row, cell);
    }
  });
  FStore.TrimText(*start, offset);
  FStore.DropUnusedText();
  ViewInvalidateGrid();
  return true;
}
