/*
 * Keeps the stream's bytes in one string with a read/write position that stays within the size;
 * Write overwrites or extends there, Read copies out, and TakeBytes hands everything over.
 */
#include "grid/MemoryStream.h"

#include <cstring>

#include "grid/GridErrors.h"

void TMemoryStream::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  StreamErrorOnOutOfMemory([&] {
    if (FPosition == FBytes.size()) {
      FBytes.append(bytes.data(), bytes.size());
    } else {
      size_t end = FPosition + bytes.size();
      // Example: at position 2 of 4 bytes, writing 5 grows the string to 7 before the copy.
      if (end > FBytes.size()) FBytes.resize(end);
      std::memcpy(&FBytes[FPosition], bytes.data(), bytes.size());
    }
  });
  // Reached only once the write has succeeded, so a failed growth leaves the position where it
  // was.
  FPosition += bytes.size();
}

size_t TMemoryStream::Read(char* dest, size_t n) {
  size_t available = FBytes.size() - FPosition;
  if (n > available) n = available;
  if (n > 0) std::memcpy(dest, FBytes.data() + FPosition, n);
  FPosition += n;
  return n;
}

std::string TMemoryStream::TakeBytes() {
  std::string bytes;
  bytes.swap(FBytes);
  FPosition = 0;
  return bytes;
}
