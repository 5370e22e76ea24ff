// Grid text members of TCellGrid: the writer, the reader, files and the
// clipboard. The byte rules themselves are in GridText.h.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

#include "grid/CellGrid.h"
#include "grid/SafeFileWriter.h"

namespace {

constexpr size_t ClipboardPiece = 0x8000;
constexpr size_t SaveChunk = size_t(4) << 20;
constexpr size_t ReadPiece = size_t(64) << 20;
constexpr size_t ParallelReadFrom = size_t(32) << 20;
// Rows between two reports of progress.
constexpr int32_t ProgressRows = 65536;

// Writer's widening: missing bounds become the grid's edges.
TCellRange WidenForWriter(TCellRange range, int32_t colCount,
                          int32_t rowCount) {
  if (range.Left < 0) range.Left = 0;
  if (range.Top < 0) range.Top = 0;
  if (range.Right < 0 || range.Right < range.Left) range.Right = colCount - 1;
  if (range.Bottom < 0 || range.Bottom < range.Top) range.Bottom = rowCount - 1;
  return range;
}

// Reader's widening: missing right and bottom bounds mean no limit.
TCellRange WidenForReader(TCellRange range) {
  if (range.Left < 0) range.Left = 0;
  if (range.Top < 0) range.Top = 0;
  if (range.Right < range.Left) range.Right = INT32_MAX;
  if (range.Bottom < range.Top) range.Bottom = INT32_MAX;
  return range;
}

class TClipboardSession {
 public:
  explicit TClipboardSession(TClipboard* clipboard)
      : FClipboard(clipboard), FOpen(clipboard && clipboard->Open()) {}
  ~TClipboardSession() {
    if (FOpen) FClipboard->Close();
  }
  bool IsOpen() const { return FOpen; }

 private:
  TClipboard* FClipboard;
  bool FOpen;
};

}  // namespace

// Reads the first `size` bytes of a large file with both cores, the second
// half on a thread of its own, as copying from the page cache is most of the
// time a read takes. Returns how many bytes are in place from the start: all
// of them, or 0 when anything went wrong (the caller then reads on its own).
static size_t ReadInTwoHalves(int fd, char* data, size_t size,
                              TProgress* progress) {
  if (size < ParallelReadFrom) return 0;
  size_t half = size / 2;
  auto readRange = [fd, data](size_t from, size_t to, TProgress* report,
                              size_t total) {
    while (from < to) {
      if (report) report->Progress(from, total);
      ssize_t n = pread(fd, data + from, std::min(ReadPiece, to - from),
                        static_cast<off_t>(from));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      from += static_cast<size_t>(n);
    }
    return true;
  };
  bool secondRead = false;
  std::thread second(
      [&] { secondRead = readRange(half, size, nullptr, size); });
  bool firstRead = readRange(0, half, progress, size);
  second.join();
  return firstRead && secondRead ? size : 0;
}

// --- Writing ----------------------------------------------------------------

void TCellGrid::AppendRowText(std::string& out, int32_t row, int32_t left,
                              int32_t right, char separator) const {
  std::string_view line;
  if (separator == GridText::Tab && left == 0 && FStore.RowLine(row, line)) {
    // A row that is still a line of the loaded text: copy its cells with
    // their tabs in one piece, then close the row with empty cells.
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
    out.append(start, static_cast<size_t>(p - start));
    if (written <= right && p < end) {
      out.append(p, static_cast<size_t>(end - p));
      out.push_back(GridText::Tab);
      ++written;
    }
    if (written <= right)
      out.append(static_cast<size_t>(right - written + 1), GridText::Tab);
    return;
  }
  for (int64_t col = left; col <= right; ++col) {
    out.append(FStore.Get(static_cast<int32_t>(col), row));
    out.push_back(separator);
  }
}

void TCellGrid::WriteCellsToStream(TMemoryStream& stream, char separator,
                                   TCellRange range) const {
  range = WidenForWriter(range, FColCount, FRowCount);
  if (range.Bottom < range.Top) return;
  std::string line;
  for (int64_t row = range.Top; row <= range.Bottom; ++row) {
    line.clear();
    try {
      AppendRowText(line, static_cast<int32_t>(row), range.Left, range.Right,
                    separator);
      line.append(GridText::RowEnd);
    } catch (const std::bad_alloc&) {
      throw EStreamError();
    }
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
  TSafeFileWriter file(fileName);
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
  try {
    chunk.reserve(SaveChunk + 4096);
    for (int32_t row = 0; row < FRowCount; ++row) {
      std::string_view line;
      if (FStore.RowLine(row, line) &&
          GridText::IsWrittenRow(line, loadedEnd,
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
      AppendRowText(chunk, row, 0, FColCount - 1, GridText::Tab);
      chunk.append(GridText::RowEnd);
      if (chunk.size() >= SaveChunk) writeChunk();
    }
  } catch (const std::bad_alloc&) {
    throw EStreamError();
  }
  writeRun();
  writeChunk();
  file.Commit();
}

// --- Reading ----------------------------------------------------------------

void TCellGrid::ReadCellsFromStream(TMemoryStream* stream, char separator,
                                    TCellRange range) {
  if (!stream) return;
  stream->Seek(0);
  std::string_view bytes = GridText::UpToNul(stream->Bytes());
  TTextBuffer text;
  if (FStore.Empty() && separator == GridText::Tab &&
      WidenForReader(range) == WidenForReader(TCellRange::WholeGrid()) &&
      !bytes.empty()) {
    text = TTextBuffer::CopyOf(bytes);
    ReadCellsFromBuffer(std::move(text), separator, range);
  } else {
    ReadCellsCellByCell(bytes, separator, range);
  }
  stream->Seek(stream->Size());
}

void TCellGrid::ReadCellsFromBuffer(TTextBuffer text, char separator,
                                    TCellRange range) {
  text.Size = GridText::UpToNul(text.View()).size();
  if (FStore.Empty() && separator == GridText::Tab &&
      WidenForReader(range) == WidenForReader(TCellRange::WholeGrid())) {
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
  range = WidenForReader(range);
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

// --- Files ------------------------------------------------------------------

TTextBuffer TCellGrid::ReadFileText(const std::string& fileName,
                                    TProgress* progress) {
  // Not blocking on open, and only plain files: a named pipe without a
  // writer would hang the program, and a device may never end.
  int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(fileName);
  struct FdCloser {
    int Fd;
    ~FdCloser() { close(Fd); }
  } closer{fd};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw EFOpenError(fileName);

  TTextBuffer text;
  size_t capacity = static_cast<size_t>(st.st_size) + 1;
  try {
    text = TTextBuffer::Allocate(capacity);
    text.Size = ReadInTwoHalves(fd, text.Data.get(), capacity - 1, progress);
    if (lseek(fd, static_cast<off_t>(text.Size), SEEK_SET) < 0)
      throw EFOpenError(fileName);
    for (;;) {
      if (text.Size == capacity) {  // the file grew while it was read
        capacity *= 2;
        TTextBuffer larger = TTextBuffer::Allocate(capacity);
        std::memcpy(larger.Data.get(), text.Data.get(), text.Size);
        larger.Size = text.Size;
        text = std::move(larger);
      }
      if (progress) progress->Progress(text.Size, capacity - 1);
      ssize_t n = read(fd, text.Data.get() + text.Size,
                       std::min(ReadPiece, capacity - text.Size));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw EFOpenError(fileName);
      if (n == 0) break;
      text.Size += static_cast<size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    throw EStreamError();
  }
  return text;
}

void TCellGrid::LoadCellsFromText(TTextBuffer text) {
  // All or nothing: a load that runs out of memory part way leaves the cells
  // and the counts as they were, so the old grid is kept until the new one
  // is complete.
  const int32_t cols = FColCount, rows = FRowCount;
  TCellStore previous;
  std::swap(previous, FStore);
  try {
    ViewInvalidateGrid();
    ReadCellsFromBuffer(std::move(text), GridText::Tab,
                        TCellRange::WholeGrid());
  } catch (const std::bad_alloc&) {
    std::swap(previous, FStore);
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

// --- Clipboard --------------------------------------------------------------

bool TCellGrid::StreamToClipboard(TMemoryStream& stream,
                                  TClipboardFormat format) const {
  TClipboardSession session(FClipboard);
  if (!session.IsOpen()) return false;
  size_t n = stream.Size();
  stream.Seek(0);
  std::string block;
  try {
    block.assign(n + 1, '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t copied = 0;
  while (copied < n) {
    size_t got =
        stream.Read(&block[copied], std::min(ClipboardPiece, n - copied));
    if (got == 0) break;
    copied += got;
  }
  block.resize(copied + 1);  // the NUL right after the last byte copied
  return FClipboard->Put(format, block);
}

void TCellGrid::ClipboardToStream(TMemoryStream& stream,
                                  TClipboardFormat format) const {
  TClipboardSession session(FClipboard);
  if (!session.IsOpen()) return;
  stream.Seek(0);
  std::optional<std::string> block = FClipboard->Get(format);
  if (!block || block->empty()) return;
  std::string_view bytes(*block);
  bytes.remove_suffix(1);
  for (size_t at = 0; at < bytes.size(); at += ClipboardPiece)
    stream.Write(bytes.substr(at, ClipboardPiece));
}

bool TCellGrid::CopyCellsToClipboard(char separator, TCellRange range) const {
  TMemoryStream stream;
  WriteCellsToStream(stream, separator, range);
  return StreamToClipboard(stream, TClipboardFormat::CF_TEXT);
}

void TCellGrid::PasteCellsFromClipboard(char separator, TCellRange range) {
  TMemoryStream stream;
  ClipboardToStream(stream, TClipboardFormat::CF_TEXT);
  ReadCellsFromStream(&stream, separator, range);
}

void TCellGrid::CopySelection() {
  CopyCellsToClipboard(GridText::Tab, Selection());
}

void TCellGrid::CutSelection() {
  TCellRange range = WidenForWriter(Selection(), FColCount, FRowCount);
  // Cells are emptied only once their text is safely on the clipboard.
  if (!CopyCellsToClipboard(GridText::Tab, range)) return;
  for (int32_t row = range.Top; row <= range.Bottom; ++row)
    for (int32_t col = range.Left; col <= range.Right; ++col)
      SetCells(col, row, "");
}

void TCellGrid::PasteSelection() {
  PasteCellsFromClipboard(GridText::Tab, Selection());
}
