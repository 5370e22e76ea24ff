#pragma once
// A block of bytes read from a file. It is allocated without being
// zero-filled, and a large one in huge pages where the system offers them,
// so that reading a large file touches its memory once and cheaply.

#include <cstddef>
#include <memory>
#include <string_view>

struct TTextBufferRelease {
  size_t MappedBytes = 0;  // 0: allocated with new[]
  void operator()(char* data) const;
};

struct TTextBuffer {
  std::unique_ptr<char[], TTextBufferRelease> Data;
  size_t Size = 0;

  // Room for capacity bytes, Size 0. Raises std::bad_alloc.
  static TTextBuffer Allocate(size_t capacity);
  // A copy of the bytes that fits them exactly.
  static TTextBuffer CopyOf(std::string_view bytes);

  std::string_view View() const { return {Data.get(), Size}; }
};
