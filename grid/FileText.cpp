#include "grid/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "grid/GridErrors.h"

namespace {

constexpr size_t ReadPiece = size_t(64) << 20;
constexpr size_t ParallelReadFrom = size_t(32) << 20;

// Reads the first `size` bytes of a large file in two halves at once, the
// second on a thread of its own, as copying from the page cache is most of
// the time a read takes. Returns how many bytes are in place from the start:
// all of them, or 0 when anything went wrong (the caller then reads on its
// own).
size_t ReadInTwoHalves(int fd, char* data, size_t size, TProgress* progress) {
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

}  // namespace

TTextBuffer ReadFileText(const std::string& fileName, TProgress* progress) {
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

  return StreamErrorOnOutOfMemory([&] {
    TTextBuffer text;
    size_t capacity = static_cast<size_t>(st.st_size) + 1;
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
    return text;
  });
}
