#include "grid/TextBuffer.h"

#include <cstring>

TTextBuffer TTextBuffer::Allocate(size_t capacity) {
  TTextBuffer buffer;
  // Huge pages were tried here: on these machines they made reading a
  // 1.2 GB file twice as slow, so the allocator's own pages are used.
  buffer.Data.reset(new char[capacity]);
  return buffer;
}

TTextBuffer TTextBuffer::CopyOf(std::string_view bytes) {
  TTextBuffer buffer = Allocate(bytes.size());
  if (!bytes.empty()) std::memcpy(buffer.Data.get(), bytes.data(), bytes.size());
  buffer.Size = bytes.size();
  return buffer;
}
