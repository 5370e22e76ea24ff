// The grid text reader of TCellGrid: a stream into a range, and a loaded
// file's text into the whole grid. The byte rules themselves are in
// GridText.h.

#include <utility>

#include "grid/CellGrid.h"
#include "grid/FileText.h"

namespace {

// Rows between two reports of progress.
constexpr int32_t ProgressRows = 65536;

}  // namespace

void TCellGrid::ReadCellsFromStream(TMemoryStream* stream, char separator,
                                    TCellRange range) {
  if (!stream) return;
  stream->Seek(0);
  std::string_view bytes = GridText::UpToNul(stream->Bytes());
  if (FStore.Empty() && separator == GridText::Tab && range.ReadsWholeGrid() &&
      !bytes.empty()) {
    ReadCellsFromBuffer(TTextBuffer::CopyOf(bytes), separator, range);
  } else {
    ReadCellsCellByCell(bytes, separator, range);
  }
  stream->Seek(stream->Size());
}

void TCellGrid::ReadCellsFromBuffer(TTextBuffer text, char separator,
                                    TCellRange range) {
  text.Size = GridText::UpToNul(text.View()).size();
  if (FStore.Empty() && separator == GridText::Tab && range.ReadsWholeGrid()) {
    FStore.AdoptText(std::move(text));
    ReadLinesAsRows(FStore.AdoptedText());
  } else {
    ReadCellsCellByCell(text.View(), separator, range);
  }
}

void TCellGrid::ReadLinesAsRows(std::string_view text) {
  // Every line becomes a row that refers to the adopted text; counts grow one
  // step at a time exactly as setting the cells one by one would grow them.
  GridText::TLineReader lines(text);
  std::string_view line;
  for (int64_t row = 0; row <= INT32_MAX && lines.Next(line); ++row) {
    if (row >= FRowCount) SetRowCount(FRowCount + 1);
    if (FProgress && row % ProgressRows == 0)
      FProgress->Progress(lines.Offset(line), text.size());
    if (line.empty()) continue;
    // A line of n bytes holds at most n + 1 cells: count only when it could
    // reach past the columns.
    if (static_cast<int64_t>(line.size()) + 1 > FColCount) {
      size_t cells = GridText::CellCount(line, GridText::Tab);
      while (static_cast<size_t>(FColCount) < cells && FColCount < INT32_MAX)
        SetColCount(FColCount + 1);
    }
    int32_t r = static_cast<int32_t>(row);
    if (!FStore.SetRowLine(r, lines.Offset(line), line.size())) {
      GridText::TCellReader cells(line, GridText::Tab);
      std::string_view cell;
      for (int32_t col = 0; cells.Next(cell) && col < INT32_MAX; ++col)
        FStore.Set(col, r, cell);
    }
  }
  ViewInvalidateGrid();
}

void TCellGrid::ReadCellsCellByCell(std::string_view text, char separator,
                                    TCellRange range) {
  range = range.WidenedForReader();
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
  // All or nothing: a load that runs out of memory part way leaves the cells
  // and the counts as they were, so the old grid is kept until the new one
  // is complete.
  const int32_t cols = FColCount, rows = FRowCount;
  const TTextEncoding encoding = FEncoding;
  TCellStore previous;
  std::swap(previous, FStore);
  try {
    // What the bytes mean is decided once, for the whole text as read.
    SetEncoding(TextEncoding::Detect(GridText::UpToNul(text.View())));
    ViewInvalidateGrid();
    ReadCellsFromBuffer(std::move(text), GridText::Tab,
                        TCellRange::WholeGrid());
  } catch (const std::bad_alloc&) {
    std::swap(previous, FStore);
    SetEncoding(encoding);
    SetRowCount(rows);
    SetColCount(cols);
    ViewInvalidateGrid();
    throw EStreamError();
  }
}

void TCellGrid::LoadCellsFromFile(const std::string& fileName) {
  // The file is read before any cell is emptied: a name that cannot be
  // opened must not cost the user the grid.
  LoadCellsFromText(ReadFileText(fileName));
}
