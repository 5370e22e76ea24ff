#pragma once
// A block of bytes read from a file, allocated without being zero-filled so
// that reading a large file touches its memory once.

#include <cstddef>
#include <memory>
#include <string_view>

struct TTextBuffer {
  std::unique_ptr<char[]> Data;
  size_t Size = 0;

  // Room for capacity bytes, Size 0. Raises std::bad_alloc.
  static TTextBuffer Allocate(size_t capacity);
  // A copy of the bytes that fits them exactly.
  static TTextBuffer CopyOf(std::string_view bytes);

  std::string_view View() const { return {Data.get(), Size}; }
};
