#include "progpath/MemorySource.h"

TMemorySource::TMemorySource(const std::uint8_t* data, std::size_t size)
    : FData(data), FSize(size) {}

TMemorySource::TMemorySource(const std::vector<std::uint8_t>& data)
    : TMemorySource(data.data(), data.size()) {}

std::uint64_t TMemorySource::Size() const { return FSize; }

bool TMemorySource::Read(std::uint64_t offset, std::size_t length,
                         std::vector<std::uint8_t>& out) const {
  if (!InBounds(offset, length)) return false;
  out.assign(FData + offset, FData + offset + length);
  return true;
}
