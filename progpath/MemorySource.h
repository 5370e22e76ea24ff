#pragma once

#include "progpath/ByteSource.h"

// A byte source over a buffer that the caller keeps alive while this source
// is in use.
class TMemorySource : public TByteSource {
 public:
  TMemorySource(const uint8_t* data, size_t size);
  explicit TMemorySource(const std::vector<uint8_t>& data);

  uint64_t Size() const override;
  bool Read(uint64_t offset, size_t length,
            std::vector<uint8_t>& out) const override;

 private:
  const uint8_t* FData;
  size_t FSize;
};
