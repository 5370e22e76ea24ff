/*
 * Serves reads by copying from a caller's buffer, which is only pointed to, never copied, so it
 * must outlive the source.
 */
#include "progpath/MemorySource.h"

TMemorySource::TMemorySource(const uint8_t* data, size_t size)
    : FData(data), FSize(size) {}

TMemorySource::TMemorySource(const std::vector<uint8_t>& data)
    : TMemorySource(data.data(), data.size()) {}

uint64_t TMemorySource::Size() const { return FSize; }

bool TMemorySource::Read(uint64_t offset, size_t length,
                         std::vector<uint8_t>& out) const {
  // Checks bounds before any pointer arithmetic: with size 10, offset 8 and length 3 the read
  // fails.
  if (!InBounds(offset, length)) return false;
  out.assign(FData + offset, FData + offset + length);
  return true;
}
