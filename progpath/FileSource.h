#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "progpath/ByteSource.h"

// A byte source over a regular file, open for as long as this object lives.
// Anything else (a missing file, a folder, a device, a pipe) opens as an
// empty source, so it holds no executable and never blocks.
class TFileSource : public TByteSource {
 public:
  explicit TFileSource(const std::string& path,
                       TFileSystem& fileSystem = TFileSystem::Default());

  uint64_t Size() const override;
  bool Read(uint64_t offset, size_t length, TBytes& out) const override;

 private:
  std::unique_ptr<TReadableFile> FFile;
};
