/*
 * Splits a path into a folder descriptor and a name. A path too long for one call is walked piece
 * by piece from the root or the current folder, each piece opened relative to the last, and only
 * the last folder's descriptor is kept.
 */
#include "platform/PosixPath.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

TPosixPath::TPosixPath(const std::string& path)
    : FFolder(AT_FDCWD), FName(path) {
  size_t slash = path.rfind('/');
  if (path.size() < PATH_MAX || slash == std::string::npos || slash == 0 ||
      path.size() - slash >= PATH_MAX)
    return;  // fits, or no folder would make it fit: the call tells
  FName = path.substr(slash + 1);
  const std::string folder = path.substr(0, slash);
  int fd = AT_FDCWD;
  size_t start = 0;
  if (folder[0] == '/') {
    fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    start = 1;
  }
  // Each piece ends at a slash and is shorter than PATH_MAX.
  while (fd != -1 && start < folder.size()) {
    size_t end = folder.size();
    if (end - start >= PATH_MAX) {
      // The piece must end at a slash within PATH_MAX - 1 bytes of start, so it stays shorter than
      // PATH_MAX: with PATH_MAX 4096 and start 1, end is at most 4096.
      end = folder.rfind('/', start + PATH_MAX - 1);
      if (end == std::string::npos || end <= start) {
        if (fd != AT_FDCWD) close(fd);
        FError = ENAMETOOLONG;
        return;
      }
    }
    std::string piece = folder.substr(start, end - start);
    int next = openat(fd, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Each folder is closed once the next one is open, so only one descriptor is ever held.
    if (fd != AT_FDCWD) close(fd);
    fd = next;
    start = end + 1;
  }
  if (fd == -1) {
    FError = errno;
    return;
  }
  FFolder = fd;
}

TPosixPath::~TPosixPath() {
  if (FFolder != AT_FDCWD) close(FFolder);
}

std::string TPosixPath::Short() const {
  if (FFolder == AT_FDCWD) return FName;
  return "/proc/self/fd/" + std::to_string(FFolder) + "/" + FName;
}
