#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes that readers fetch and builders make.
using TBytes = std::vector<uint8_t>;

// Random access to the bytes of a file or of a buffer. The executable readers
// fetch only the headers and tables they need through it, so a large file is
// never read whole, and tests and the fuzzer feed them from memory.
class TByteSource {
 public:
  virtual ~TByteSource() = default;

  virtual uint64_t Size() const = 0;

  // Replaces "out" with the "length" bytes at "offset". False when any of
  // them lies past the end or cannot be read; "out" then holds nothing useful.
  virtual bool Read(uint64_t offset, size_t length, TBytes& out) const = 0;

 protected:
  bool InBounds(uint64_t offset, size_t length) const {
    uint64_t size = Size();
    return offset <= size && length <= size - offset;
  }
};
