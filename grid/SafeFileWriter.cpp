#include "grid/SafeFileWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "grid/GridErrors.h"

namespace {

constexpr size_t FlushPiece = size_t(8) << 20;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file that a save must replace, also when the
// link points to a file that does not exist yet.
bool ResolveLinks(std::string path, std::string& target) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    std::vector<char> link(PATH_MAX + 1);
    ssize_t n = readlink(path.c_str(), link.data(), PATH_MAX);
    if (n <= 0) return false;
    std::string next(link.data(), static_cast<size_t>(n));
    path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
  }
  return false;  // a loop of links
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const std::string& fileName)
    : FFileName(fileName) {
  // Past a file size limit a write must fail with an error, not end the
  // process with a signal: the old file is still there to keep.
  signal(SIGXFSZ, SIG_IGN);

  if (fileName.empty() || !ResolveLinks(fileName, FTarget))
    throw EFCreateError(fileName);
  struct stat st;
  bool exists = stat(FTarget.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || access(FTarget.c_str(), W_OK) != 0))
    throw EFCreateError(fileName);

  std::string pattern =
      FolderOf(FTarget) + "/." + NameOf(FTarget) + ".kelvane-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  FFd = mkostemp(name.data(), O_CLOEXEC);
  if (FFd < 0) throw EFCreateError(fileName);
  FTempPath = name.data();

  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    if (fchown(FFd, st.st_uid, st.st_gid) != 0) {
      // Only the owner of the file can be kept by a privileged process.
    }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(FFd, mode) != 0) {
    Discard();
    throw EFCreateError(fileName);
  }
}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

void TSafeFileWriter::Discard() {
  if (FFd >= 0) close(FFd);
  FFd = -1;
  if (!FTempPath.empty()) unlink(FTempPath.c_str());
  FTempPath.clear();
}

void TSafeFileWriter::Write(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // Large writes go in pieces, each sent on to the disk at once, so that
    // the disk works while the rest is written and the flush at the end
    // waits for little.
    ssize_t n = ::write(FFd, p, std::min(left, FlushPiece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EWriteError();
    p += n;
    left -= static_cast<size_t>(n);
    FWritten += static_cast<size_t>(n);
    if (FWritten - FFlushed >= FlushPiece) {
      sync_file_range(FFd, static_cast<off_t>(FFlushed),
                      static_cast<off_t>(FWritten - FFlushed),
                      SYNC_FILE_RANGE_WRITE);
      FFlushed = FWritten;
    }
  }
}

void TSafeFileWriter::Commit() {
  if (fsync(FFd) != 0) throw EWriteError();
  int fd = FFd;
  FFd = -1;
  if (close(fd) != 0) throw EWriteError();
  if (rename(FTempPath.c_str(), FTarget.c_str()) != 0) throw EWriteError();
  FTempPath.clear();
  // Make the rename itself durable; a failure here loses nothing.
  int dir = open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}
