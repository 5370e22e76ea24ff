#include "grid/FileText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "grid/GridErrors.h"
#include "grid/Worker.h"
#include "platform/FileIo.h"
#include "platform/MemoryPages.h"

namespace {

constexpr size_t ReadPiece = size_t(64) << 20;
constexpr size_t ParallelReadFrom = size_t(32) << 20;

// Reads [from, to) of the file into data + from. False when the file fails
// or ends before `to`.
bool ReadRange(TReadableFile& file, char* data, size_t from, size_t to,
               TProgress* progress, size_t total) {
  for (size_t piece; from < to; from += piece) {
    if (progress) progress->Progress(from, total);
    piece = std::min(ReadPiece, to - from);
    MakePagesPresent(data + from, piece);
    if (ReadFully(file, from, data + from, piece) != 0) return false;
  }
  return true;
}

// Reads the first `size` bytes of a large file in two halves at once, the
// second on a thread of its own, as copying from the page cache is most of
// the time a read takes. Returns how many bytes are in place from the start:
// all of them, or 0 when a read came short (the caller then reads on its
// own). What either half raises passes on once both have ended.
size_t ReadInTwoHalves(TReadableFile& file, char* data, size_t size,
                       TProgress* progress) {
  if (size < ParallelReadFrom) return 0;
  size_t half = size / 2;
  bool secondRead = false;
  TWorker second(
      [&] { secondRead = ReadRange(file, data, half, size, nullptr, size); });
  bool firstRead = ReadRange(file, data, 0, half, progress, size);
  second.Join();
  return firstRead && secondRead ? size : 0;
}

}  // namespace

TTextBuffer ReadFileText(const std::string& fileName, TProgress* progress,
                         TFileSystem& fileSystem) {
  int error = 0;
  std::unique_ptr<TReadableFile> file =
      fileSystem.OpenForReading(fileName, error);
  if (!file) throw EFOpenError(fileName);

  return StreamErrorOnOutOfMemory([&] {
    TTextBuffer text;
    size_t capacity = static_cast<size_t>(file->Size()) + 1;
    text = TTextBuffer::Allocate(capacity);
    text.Size = ReadInTwoHalves(*file, text.Data.get(), capacity - 1, progress);
    for (;;) {
      if (text.Size == capacity) {  // the file grew while it was read
        capacity *= 2;
        TTextBuffer larger = TTextBuffer::Allocate(capacity);
        std::memcpy(larger.Data.get(), text.Data.get(), text.Size);
        larger.Size = text.Size;
        text = std::move(larger);
      }
      if (progress) progress->Progress(text.Size, capacity - 1);
      TIoResult read = file->ReadAt(text.Size, text.Data.get() + text.Size,
                                    std::min(ReadPiece, capacity - text.Size));
      if (read.Error == EINTR) continue;
      if (read.Error != 0) throw EFOpenError(fileName);
      if (read.Bytes == 0) break;
      text.Size += read.Bytes;
    }
    return text;
  });
}
