// The grid text writer of TCellGrid: a range into a stream, and the whole
// grid into a file. The byte rules themselves are in GridText.h.

#include <cstring>

#include "grid/CellGrid.h"
#include "grid/SafeFileWriter.h"

namespace {

constexpr size_t SaveChunk = size_t(4) << 20;
// Rows between two reports of progress.
constexpr int32_t ProgressRows = 65536;

// A loaded line written as a row of cells 0 to right: its first Verbatim
// bytes as they stand in the loaded text, then Tabs tabs.
struct TLineAsRow {
  size_t Verbatim = 0;
  size_t Tabs = 0;
};

TLineAsRow LineAsRow(std::string_view line, int32_t right) {
  const char* start = line.data();
  const char* end = start + line.size();
  const char* p = start;
  int64_t written = 0;
  while (written <= right) {
    const void* tab =
        std::memchr(p, GridText::Tab, static_cast<size_t>(end - p));
    if (!tab) break;
    p = static_cast<const char*>(tab) + 1;
    ++written;
  }
  TLineAsRow row{static_cast<size_t>(p - start), 0};
  if (written <= right && p < end) {  // the last cell, with no tab after it
    row.Verbatim = line.size();
    ++row.Tabs;
    ++written;
  }
  if (written <= right) row.Tabs += static_cast<size_t>(right - written + 1);
  return row;
}

}  // namespace

void TCellGrid::AppendRowText(std::string& out, int32_t row, int32_t left,
                              int32_t right, char separator) const {
  std::string_view line;
  if (separator == GridText::Tab && left == 0 && FStore.RowLine(row, line)) {
    // A row that is still a line of the loaded text: copy its cells with
    // their tabs in one piece, then close the row with empty cells.
    TLineAsRow written = LineAsRow(line, right);
    out.append(line.data(), written.Verbatim);
    out.append(written.Tabs, GridText::Tab);
    return;
  }
  for (int64_t col = left; col <= right; ++col) {
    out.append(FStore.Get(static_cast<int32_t>(col), row));
    out.push_back(separator);
  }
}

void TCellGrid::WriteCellsToStream(TMemoryStream& stream, char separator,
                                   TCellRange range) const {
  range = range.WidenedForWriter(FColCount, FRowCount);
  if (range.Bottom < range.Top) return;
  std::string line;
  for (int64_t row = range.Top; row <= range.Bottom; ++row) {
    line.clear();
    StreamErrorOnOutOfMemory([&] {
      AppendRowText(line, static_cast<int32_t>(row), range.Left, range.Right,
                    separator);
      line.append(GridText::RowEnd);
    });
    WriteStringToStream(stream, line);
  }
}

std::unique_ptr<TMemoryStream> TCellGrid::WriteCellsToStream(
    char separator, TCellRange range) const {
  auto stream = std::make_unique<TMemoryStream>();
  WriteCellsToStream(*stream, separator, range);
  return stream;
}

void TCellGrid::WriteStringToStream(TMemoryStream& stream,
                                    std::string_view text) {
  stream.Write(text);
}

void TCellGrid::SaveCellsToFile(const std::string& fileName) const {
  // The rows go to the temporary file in chunks, so a save needs no second
  // copy of a large grid in memory; the target changes only on Commit. Runs
  // of rows that stand in the loaded text exactly as they are to be written
  // go to the file straight from it.
  TSafeFileWriter file(fileName, *FFileSystem);
  std::string_view loaded = FStore.AdoptedText();
  const char* loadedEnd = loaded.data() + loaded.size();
  std::string_view run;  // rows waiting to be written from the loaded text
  std::string chunk;     // rows waiting to be written from their cells
  auto writeRun = [&] {
    if (!run.empty()) file.Write(run);
    run = {};
  };
  auto writeChunk = [&] {
    if (!chunk.empty()) file.Write(chunk);
    chunk.clear();
  };
  StreamErrorOnOutOfMemory([&] {
    chunk.reserve(SaveChunk + 4096);
    for (int32_t row = 0; row < FRowCount; ++row) {
      std::string_view line;
      const bool isLine = FStore.RowLine(row, line);
      if (isLine && GridText::IsWrittenRow(line, loadedEnd,
                                           static_cast<size_t>(FColCount))) {
        size_t size = line.size() + GridText::RowEnd.size();
        if (FProgress && row % ProgressRows == 0) {
          writeRun();  // so that the report is true of what reached the file
          FProgress->Progress(row, FRowCount);
        }
        if (!run.empty() && run.data() + run.size() == line.data()) {
          run = std::string_view(run.data(), run.size() + size);
        } else {
          writeChunk();
          writeRun();
          run = std::string_view(line.data(), size);
        }
        continue;
      }
      writeRun();
      if (FProgress && row % ProgressRows == 0)
        FProgress->Progress(row, FRowCount);
      if (isLine && line.size() >= SaveChunk) {
        // A long line goes to the file from the loaded text too: only what
        // closes its row is built, so a cell of gigabytes is not copied.
        TLineAsRow written = LineAsRow(line, FColCount - 1);
        writeChunk();
        file.Write(line.substr(0, written.Verbatim));
        chunk.append(written.Tabs, GridText::Tab);
        chunk.append(GridText::RowEnd);
        continue;
      }
      AppendRowText(chunk, row, 0, FColCount - 1, GridText::Tab);
      chunk.append(GridText::RowEnd);
      if (chunk.size() >= SaveChunk) writeChunk();
    }
  });
  writeRun();
  writeChunk();
  file.Commit();
}
