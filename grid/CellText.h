#pragma once
// One cell of an owned row: its column and its text in 16 bytes, texts of up
// to 8 bytes stored inline, longer ones on the heap. The size field has 32
// bits: a text of 4 GiB or more keeps its size in the 8 bytes in front of
// its heap bytes instead, so a cell of any size is kept whole.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

class TCellText {
 public:
  TCellText(int32_t col, std::string_view text) : FCol(col) { Assign(text); }
  ~TCellText() { Release(); }
  TCellText(TCellText&& other) noexcept : FCol(other.FCol), FSize(other.FSize) {
    std::memcpy(FInline, other.FInline, sizeof FInline);
    other.FSize = 0;
  }
  TCellText& operator=(TCellText&& other) noexcept {
    if (this != &other) {
      Release();
      FCol = other.FCol;
      FSize = other.FSize;
      std::memcpy(FInline, other.FInline, sizeof FInline);
      other.FSize = 0;
    }
    return *this;
  }
  TCellText(const TCellText&) = delete;
  TCellText& operator=(const TCellText&) = delete;

  int32_t Col() const { return FCol; }
  std::string_view Text() const {
    if (IsInline()) return {FInline, FSize};
    if (FSize != LargeSize) return {FHeap, FSize};
    size_t size;
    std::memcpy(&size, FHeap, sizeof size);
    return {FHeap + sizeof size, size};
  }
  void Assign(std::string_view text) {
    char* heap = nullptr;
    if (text.size() >= LargeSize) {
      size_t size = text.size();
      heap = new char[sizeof size + size];
      std::memcpy(heap, &size, sizeof size);
      std::memcpy(heap + sizeof size, text.data(), size);
    } else if (text.size() > sizeof FInline) {
      heap = new char[text.size()];
      std::memcpy(heap, text.data(), text.size());
    }
    Release();
    FSize = static_cast<uint32_t>(text.size() >= LargeSize ? LargeSize
                                                           : text.size());
    if (heap) {
      FHeap = heap;
    } else if (!text.empty()) {
      std::memcpy(FInline, text.data(), text.size());
    }
  }
  // Heap bytes held, for measurements.
  size_t HeapBytes() const {
    if (IsInline()) return 0;
    return FSize == LargeSize ? sizeof(size_t) + Text().size() : FSize;
  }

 private:
  // The size field's mark of a text whose size is kept on the heap.
  static constexpr uint32_t LargeSize = UINT32_MAX;

  bool IsInline() const { return FSize <= sizeof FInline; }
  void Release() {
    if (!IsInline()) delete[] FHeap;
    FSize = 0;
  }

  int32_t FCol;
  uint32_t FSize = 0;
  union {
    char FInline[8];
    char* FHeap;
  };
};
