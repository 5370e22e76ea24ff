// The grid text reader of TCellGrid: a stream into a range, and a loaded
// file's text into the whole grid. The byte rules themselves are in
// GridText.h.

#include <algorithm>
#include <optional>
#include <utility>

#include "grid/CellGrid.h"
#include "grid/FileText.h"

namespace {

// Rows between two reports of progress.
constexpr int32_t ProgressRows = 65536;
// The last row and column that 32-bit counts can hold.
constexpr int64_t LastIndex = INT32_MAX - 1;

// Raises when reading the text into the range (widened) would reach a row
// or a column that the counts cannot hold, before any cell is set.
void CheckTextFitsCounts(std::string_view text, char separator,
                         TCellRange range) {
  // Each line and each cell takes a byte at least, so a text shorter than
  // the room left reaches no limit: most texts need no pass at all.
  if (static_cast<int64_t>(text.size()) <=
      LastIndex + 1 - std::max(range.Left, range.Top))
    return;
  const int64_t widest = int64_t(range.Right) - range.Left + 1;
  GridText::TLineReader lines(text);
  std::string_view line;
  for (int64_t row = range.Top; row <= range.Bottom && lines.Next(line);
       ++row) {
    if (row > LastIndex) throw EGridLimitError::TooManyLines();
    if (static_cast<int64_t>(line.size()) <= LastIndex + 1 - range.Left)
      continue;
    int64_t cells = std::min(
        static_cast<int64_t>(GridText::CellCount(line, separator)), widest);
    if (range.Left + cells - 1 > LastIndex)
      throw EGridLimitError::TooManyFields();
  }
}

}  // namespace

void TCellGrid::ReadCellsFromStream(TMemoryStream* stream, char separator,
                                    TCellRange range) {
  if (!stream) return;
  stream->Seek(0);
  ReadCellsFromText(stream->Bytes(), separator, range);
  stream->Seek(stream->Size());
}

void TCellGrid::ReadCellsFromText(std::string_view bytes, char separator,
                                  TCellRange range) {
  // Whole texts into an empty grid are kept as a load keeps a file; many
  // rows of a range that lies inside the grid are written again as lines of
  // a text of their own; anything else is set cell by cell.
  bytes = GridText::UpToNul(bytes);
  if (FStore.Empty() && separator == GridText::Tab && range.ReadsWholeGrid() &&
      !bytes.empty()) {
    ReadCellsFromBuffer(TTextBuffer::CopyOf(bytes), separator, range);
  } else if (separator != GridText::Tab ||
             !RewriteRows(range.WidenedForReader(), bytes)) {
    ReadCellsCellByCell(bytes, separator, range);
  }
}

void TCellGrid::ReadCellsFromBuffer(TTextBuffer text, char separator,
                                    TCellRange range) {
  text.Size = GridText::UpToNul(text.View()).size();
  std::optional<uint64_t> start;
  if (FStore.Empty() && separator == GridText::Tab && range.ReadsWholeGrid()) {
    CheckTextFitsCounts(text.View(), separator, range.WidenedForReader());
    std::string_view bytes = text.View();
    start = FStore.AddText(std::move(text));
    if (start) ReadLinesAsRows(bytes, *start);
  }
  if (!start) ReadCellsCellByCell(text.View(), separator, range);
}

void TCellGrid::ReadLinesAsRows(std::string_view text, uint64_t start) {
  // Every line becomes a row that refers to the text, which starts at
  // `start`; counts grow to what setting the cells one by one would grow
  // them to. The text has been checked to fit the counts.
  GridText::TLineReader lines(text);
  std::string_view line;
  for (int32_t row = 0; lines.Next(line); ++row) {
    if (row >= FRowCount) SetRowCount(row + 1);
    if (FProgress && row % ProgressRows == 0)
      FProgress->Progress(lines.Offset(line), text.size());
    if (line.empty()) continue;
    // A line of n bytes holds at most n cells: count only when it could
    // reach past the columns. One step, so that the widths grow once.
    if (static_cast<int64_t>(line.size()) > FColCount) {
      size_t cells = GridText::CellCount(line, GridText::Tab);
      if (cells > static_cast<size_t>(FColCount))
        SetColCount(static_cast<int32_t>(cells));
    }
    if (!FStore.SetRowLine(row, start + lines.Offset(line), line.size())) {
      GridText::TCellReader cells(line, GridText::Tab);
      std::string_view cell;
      for (int32_t col = 0; cells.Next(cell); ++col) FStore.Set(col, row, cell);
    }
  }
  ViewInvalidateGrid();
}

void TCellGrid::ReadCellsCellByCell(std::string_view text, char separator,
                                    TCellRange range) {
  range = range.WidenedForReader();
  CheckTextFitsCounts(text, separator, range);
  GridText::TLineReader lines(text);
  std::string_view line;
  for (int64_t row = range.Top; row <= range.Bottom && lines.Next(line);
       ++row) {
    if (row >= FRowCount) SetRowCount(FRowCount + 1);
    GridText::TCellReader cells(line, separator);
    std::string_view cell;
    for (int64_t col = range.Left; col <= range.Right && cells.Next(cell);
         ++col) {
      if (col >= FColCount) SetColCount(FColCount + 1);
      SetCells(static_cast<int32_t>(col), static_cast<int32_t>(row), cell);
    }
  }
}

TTextBuffer TCellGrid::ReadFileText(const std::string& fileName,
                                    TProgress* progress) const {
  return ::ReadFileText(fileName, progress, *FFileSystem);
}

void TCellGrid::LoadCellsFromText(TTextBuffer text) {
  // All or nothing: a load that fails part way (memory runs out, a view
  // hook raises) leaves the grid as it was, so the old cells are kept aside
  // until the new ones are complete. Memory running out is the stream error.
  StreamErrorOnOutOfMemory([&] {
    TGridSnapshot before(*this);
    before.TakeCells();
    try {
      // What the bytes mean is decided once, for the whole text as read.
      SetEncoding(TextEncoding::Detect(GridText::UpToNul(text.View())));
      ViewInvalidateGrid();
      ReadCellsFromBuffer(std::move(text), GridText::Tab,
                          TCellRange::WholeGrid());
    } catch (...) {
      before.Restore();
      throw;
    }
  });
}

void TCellGrid::LoadCellsFromFile(const std::string& fileName) {
  // The file is read before any cell is emptied: a name that cannot be
  // opened must not cost the user the grid.
  LoadCellsFromText(ReadFileText(fileName));
}
