#ifndef KELVANE_PROGPATH_MEMORYSOURCE_H
#define KELVANE_PROGPATH_MEMORYSOURCE_H

#include "progpath/ByteSource.h"

// A byte source over a buffer that the caller keeps alive while this source
// is in use.
class TMemorySource : public TByteSource {
 public:
  TMemorySource(const std::uint8_t* data, std::size_t size);
  explicit TMemorySource(const std::vector<std::uint8_t>& data);

  std::uint64_t Size() const override;
  bool Read(std::uint64_t offset, std::size_t length,
            std::vector<std::uint8_t>& out) const override;

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
};

#endif
