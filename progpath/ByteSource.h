#ifndef KELVANE_PROGPATH_BYTESOURCE_H
#define KELVANE_PROGPATH_BYTESOURCE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Random access to the bytes of a file or of a buffer. The executable readers
// fetch only the headers and tables they need through it, so a large file is
// never read whole, and tests and the fuzzer feed them from memory.
class TByteSource {
 public:
  virtual ~TByteSource() = default;

  virtual std::uint64_t Size() const = 0;

  // Replaces "out" with the "length" bytes at "offset". False when any of
  // them lies past the end or cannot be read; "out" then holds nothing useful.
  virtual bool Read(std::uint64_t offset, std::size_t length,
                    std::vector<std::uint8_t>& out) const = 0;

 protected:
  bool InBounds(std::uint64_t offset, std::size_t length) const {
    std::uint64_t size = Size();
    return offset <= size && length <= size - offset;
  }
};

#endif
