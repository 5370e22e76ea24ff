#include "progpath/FileSource.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileSource::TFileSource(const std::string& path) {
  if (path.empty()) return;
  // Non-blocking so that opening a FIFO does not wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return;
  }
  FFd = fd;
  FSize = static_cast<uint64_t>(st.st_size);
}

TFileSource::~TFileSource() {
  if (FFd >= 0) close(FFd);
}

uint64_t TFileSource::Size() const { return FSize; }

bool TFileSource::Read(uint64_t offset, size_t length,
                       std::vector<uint8_t>& out) const {
  if (FFd < 0 || !InBounds(offset, length)) return false;
  out.resize(length);
  size_t done = 0;
  while (done < length) {
    ssize_t n = pread(FFd, out.data() + done, length - done,
                      static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // an error, or the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  return true;
}
