#include "grid/TextBuffer.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace {
// Blocks from this size on are mapped on their own, in huge pages if allowed.
constexpr size_t MappedFrom = size_t(8) << 20;
constexpr size_t HugePage = size_t(2) << 20;
}  // namespace

void TTextBufferRelease::operator()(char* data) const {
  if (MappedBytes)
    munmap(data, MappedBytes);
  else
    delete[] data;
}

TTextBuffer TTextBuffer::Allocate(size_t capacity) {
  TTextBuffer buffer;
  if (capacity < MappedFrom) {
    buffer.Data =
        std::unique_ptr<char[], TTextBufferRelease>(new char[capacity]);
    return buffer;
  }
  size_t bytes = (capacity + HugePage - 1) / HugePage * HugePage;
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) throw std::bad_alloc();
  // Fewer page faults while the file is read in; a hint, so its failure
  // changes nothing.
  madvise(data, bytes, MADV_HUGEPAGE);
  buffer.Data = std::unique_ptr<char[], TTextBufferRelease>(
      static_cast<char*>(data), TTextBufferRelease{bytes});
  return buffer;
}

TTextBuffer TTextBuffer::CopyOf(std::string_view bytes) {
  TTextBuffer buffer = Allocate(bytes.size());
  if (!bytes.empty())
    std::memcpy(buffer.Data.get(), bytes.data(), bytes.size());
  buffer.Size = bytes.size();
  return buffer;
}
