#pragma once

#include <string>

#include "progpath/ByteSource.h"

// A byte source over a regular file, open for as long as this object lives.
// Anything else (a missing file, a folder, a device, a pipe) opens as an
// empty source, so it holds no executable and never blocks.
class TFileSource : public TByteSource {
 public:
  explicit TFileSource(const std::string& path);
  ~TFileSource() override;
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;

  uint64_t Size() const override;
  bool Read(uint64_t offset, size_t length,
            std::vector<uint8_t>& out) const override;

 private:
  int FFd = -1;
  uint64_t FSize = 0;
};
