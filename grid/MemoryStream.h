#pragma once
// An in-memory byte stream with a position, as grid text is written to and
// read from. Growth that runs out of memory raises EStreamError.

#include <cstddef>
#include <string>
#include <string_view>

class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : FBytes(std::move(bytes)) {}

  // Writes at the current position, overwriting or extending, and moves past.
  void Write(std::string_view bytes);
  // Reads up to n bytes from the current position; returns how many.
  size_t Read(char* dest, size_t n);

  size_t Size() const { return FBytes.size(); }
  size_t Position() const { return FPosition; }
  void Seek(size_t position) {
    FPosition = position < FBytes.size() ? position : FBytes.size();
  }
  std::string_view Bytes() const { return FBytes; }
  // Hands the bytes over and leaves the stream empty.
  std::string TakeBytes();

 private:
  std::string FBytes;
  size_t FPosition = 0;
};
