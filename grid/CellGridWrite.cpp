// The grid text writer of TCellGrid: a range into a stream, and the whole
// grid into a file. The byte rules themselves are in GridText.h.

#include <cstring>

#include "grid/CellGrid.h"
#include "grid/RowText.h"
#include "grid/SafeFileWriter.h"
#include "platform/MemoryPages.h"

namespace {

constexpr size_t SaveChunk = size_t(4) << 20;
// Rows between two reports of progress.
constexpr int32_t ProgressRows = 65536;

}  // namespace

void TCellGrid::AppendRowText(std::string& out, int32_t row, int32_t left,
                              int32_t right, char separator) const {
  RowText::TStringSink sink{out};
  RowText::WriteCells(FStore, row, left, right, separator, /*pad=*/true, sink);
}

std::string TCellGrid::GridTextBlock(char separator, TCellRange range) const {
  // The block's memory is taken once, for at least the text's size, before
  // the text is written into it; of the pages beyond the text only a few
  // MiB are made present. So the text costs its own size in memory and
  // hardly more.
  range = range.WidenedForWriter(FColCount, FRowCount);
  uint64_t bound = 1;  // the NUL
  for (int64_t row = range.Top; row <= range.Bottom; ++row) {
    bound += RowText::CellsBound(FStore, static_cast<int32_t>(row), range.Left,
                                 range.Right, separator, /*pad=*/true) +
             GridText::RowEnd.size();
  }
  if (bound > SIZE_MAX / 2) throw std::bad_alloc();
  std::string block;
  block.reserve(static_cast<size_t>(bound));
  TPagesAhead pages(block.data(), block.capacity());
  RowText::TStringSink sink{block};
  for (int64_t row = range.Top; row <= range.Bottom; ++row) {
    if (FProgress && (row - range.Top) % ProgressRows == 0)
      FProgress->Progress(static_cast<uint64_t>(row - range.Top),
                          static_cast<uint64_t>(range.Bottom - range.Top + 1));
    pages.Reached(block.size());
    RowText::WriteCells(FStore, static_cast<int32_t>(row), range.Left,
                        range.Right, separator, /*pad=*/true, sink);
    sink.Append(GridText::RowEnd);
  }
  block.push_back('\0');
  return block;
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
  // of rows that stand in one of the store's texts exactly as they are to be
  // written go to the file straight from it.
  TSafeFileWriter file(fileName, *FFileSystem);
  std::string_view run;  // rows waiting to be written from their text
  const char* runTextEnd = nullptr;  // the end of the text that holds them
  std::string chunk;  // rows waiting to be written from their cells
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
      const char* textEnd = nullptr;
      const bool isLine = FStore.RowLine(row, line, &textEnd);
      if (isLine && GridText::IsWrittenRow(line, textEnd,
                                           static_cast<size_t>(FColCount))) {
        size_t size = line.size() + GridText::RowEnd.size();
        if (FProgress && row % ProgressRows == 0) {
          writeRun();  // so that the report is true of what reached the file
          FProgress->Progress(row, FRowCount);
        }
        // Rows that follow each other in one text go out in one write.
        if (!run.empty() && run.data() + run.size() == line.data() &&
            textEnd == runTextEnd) {
          run = std::string_view(run.data(), run.size() + size);
        } else {
          writeChunk();
          writeRun();
          run = std::string_view(line.data(), size);
          runTextEnd = textEnd;
        }
        continue;
      }
      writeRun();
      if (FProgress && row % ProgressRows == 0)
        FProgress->Progress(row, FRowCount);
      if (isLine && line.size() >= SaveChunk) {
        // A long line goes to the file from its text too: only what closes
        // its row is built, so a cell of gigabytes is not copied.
        const uint64_t cells = static_cast<uint64_t>(FColCount);
        GridText::TCellSpan span =
            GridText::CellSpan(line, GridText::Tab, 0, cells);
        writeChunk();
        file.Write(span.Bytes);
        chunk.append(RowText::TabsAfter(span, cells, /*pad=*/true),
                     GridText::Tab);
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
