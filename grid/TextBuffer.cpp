#include "grid/TextBuffer.h"

#include <cstring>

TTextBuffer TTextBuffer::Allocate(size_t capacity) {
  TTextBuffer buffer;
  // Plain new, not huge pages: copying a large file into huge pages was
  // slower, and the buffer is filled once and then only read.
  buffer.Data.reset(new char[capacity]);
  return buffer;
}

TTextBuffer TTextBuffer::CopyOf(std::string_view bytes) {
  TTextBuffer buffer = Allocate(bytes.size());
  if (!bytes.empty())
    std::memcpy(buffer.Data.get(), bytes.data(), bytes.size());
  buffer.Size = bytes.size();
  return buffer;
}
