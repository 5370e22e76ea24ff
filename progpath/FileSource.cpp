#include "progpath/FileSource.h"

#include <cerrno>

TFileSource::TFileSource(const std::string& path, TFileSystem& fileSystem) {
  if (path.empty()) return;
  int error = 0;
  FFile = fileSystem.OpenForReading(path, error);
}

uint64_t TFileSource::Size() const { return FFile ? FFile->Size() : 0; }

bool TFileSource::Read(uint64_t offset, size_t length, TBytes& out) const {
  if (!FFile || !InBounds(offset, length)) return false;
  out.resize(length);
  size_t done = 0;
  while (done < length) {
    TIoResult read =
        FFile->ReadAt(offset + done, reinterpret_cast<char*>(out.data()) + done,
                      length - done);
    if (read.Error == EINTR) continue;
    // An error, or the file shrank meanwhile.
    if (read.Error != 0 || read.Bytes == 0) return false;
    done += read.Bytes;
  }
  return true;
}
