/*
 * Serves reads from a file opened through a TFileSystem; an empty path or a failed open leaves no
 * file, and the source is then empty.
 */
#include "progpath/FileSource.h"

#include "platform/FileIo.h"

TFileSource::TFileSource(const std::string& path, TFileSystem& fileSystem) {
  if (path.empty()) return;
  int error = 0;
  // The error code is dropped, and a failed open leaves FFile null.
  FFile = fileSystem.OpenForReading(path, error);
}

uint64_t TFileSource::Size() const { return FFile ? FFile->Size() : 0; }

bool TFileSource::Read(uint64_t offset, size_t length, TBytes& out) const {
  if (!FFile || !InBounds(offset, length)) return false;
  out.resize(length);
  return ReadFully(*FFile, offset, reinterpret_cast<char*>(out.data()),
                   length) == 0;
}
