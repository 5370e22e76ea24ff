// The file system of POSIX systems, the one the program uses on Linux.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/FilePath.h"
#include "platform/FileSystem.h"
#include "platform/PosixPath.h"
#include "platform/RandomLetters.h"

namespace {

// A negative count means the call failed and errno says why; otherwise it is the number of bytes
// moved, which may be fewer than asked.
TIoResult Outcome(ssize_t n) {
  if (n < 0) return {0, errno};
  return {static_cast<size_t>(n), 0};
}

// For the calls that return 0 on success and -1 with errno set on failure.
int ErrorOf(int result) { return result == 0 ? 0 : errno; }

// The extended attribute that holds a file's POSIX access list.
const char AccessListName[] = "system.posix_acl_access";

void Describe(const struct stat& st, bool hasAccessList, TFileInfo& info) {
  info.Kind = S_ISREG(st.st_mode)   ? TFileInfo::TKind::Regular
              : S_ISDIR(st.st_mode) ? TFileInfo::TKind::Directory
              : S_ISLNK(st.st_mode) ? TFileInfo::TKind::Link
                                    : TFileInfo::TKind::Other;
  // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file type bits.
  info.Mode = st.st_mode & 07777;
  info.Owner = st.st_uid;
  info.Group = st.st_gid;
  info.Links = st.st_nlink;
  info.HasAccessList = hasAccessList;
}

// The rules of a folder that everyone may write to but only owners delete
// from (sticky and world-writable): only a file or link of this process's
// user or of the folder's owner is trusted there.
bool TrustedIn(const struct stat& folder, uid_t owner) {
  // Both bits must be set for the folder to count as shared: a world-writable folder without
  // sticky, or a sticky one others cannot write, trusts every owner.
  const mode_t shared = S_ISVTX | S_IWOTH;
  return (folder.st_mode & shared) != shared || owner == geteuid() ||
         owner == folder.st_uid;
}

// Looks up the folder that holds `path` and the path itself, without
// following a link at its end.
int StatWithFolder(const std::string& path, struct stat& folder,
                   struct stat& entry) {
  TPosixPath folderAt(FolderOfPath(path)), at(path);
  if (folderAt.Error() != 0) return folderAt.Error();
  if (at.Error() != 0) return at.Error();
  // The folder is looked up following links and the entry without, so a link at the path's end is
  // seen as a link.
  if (fstatat(folderAt.Folder(), folderAt.Name(), &folder, 0) != 0 ||
      fstatat(at.Folder(), at.Name(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  return 0;
}

// Opens a plain file without blocking: a named pipe or a device is refused
// (EINVAL) rather than waited for. -1 and the error on failure.
int OpenPlainFile(const std::string& path, int flags, struct stat& st,
                  int& error) {
  TPosixPath at(path);
  int fd = at.Error() != 0
               ? -1
               : openat(at.Folder(), at.Name(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = at.Error() != 0 ? at.Error() : errno;
    return -1;
  }
  // A failed fstat is reported as EINVAL too, and the descriptor is closed so it does not leak.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = EINVAL;
    close(fd);
    return -1;
  }
  error = 0;
  return fd;
}

class TPosixReadableFile : public TReadableFile {
 public:
  // Owns the descriptor and closes it when destroyed; the size is the one seen at open, so later
  // growth is not reported.
  TPosixReadableFile(int fd, uint64_t size) : FFd(fd), FSize(size) {}
  ~TPosixReadableFile() override { close(FFd); }
  TIoResult ReadAt(uint64_t offset, char* data, size_t size) override {
    // pread names its offset and leaves the file position alone, so several threads can read
    // through one descriptor at once.
    return Outcome(pread(FFd, data, size, static_cast<off_t>(offset)));
  }
  uint64_t Size() const override { return FSize; }

 private:
  int FFd;
  uint64_t FSize;
};

class TPosixWritableFile : public TWritableFile {
 public:
  explicit TPosixWritableFile(int fd) : FFd(fd) {}
  ~TPosixWritableFile() override {
    if (FFd >= 0) close(FFd);
  }
  TIoResult Write(const char* data, size_t size) override {
    return Outcome(::write(FFd, data, size));
  }
  void StartFlush(uint64_t offset, uint64_t size) override {
    // Only asks the kernel to begin writeback of the range; the result is ignored, as a later
    // Flush waits for everything.
    sync_file_range(FFd, static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
  }
  int Flush() override { return ErrorOf(fsync(FFd)); }
  int Truncate(uint64_t size) override {
    return ErrorOf(ftruncate(FFd, static_cast<off_t>(size)));
  }
  int SetMode(uint32_t mode) override { return ErrorOf(fchmod(FFd, mode)); }
  int SetOwner(uint32_t owner, uint32_t group) override {
    return ErrorOf(fchown(FFd, owner, group));
  }
  int Stat(TFileInfo& info) override {
    struct stat st;
    if (fstat(FFd, &st) != 0) return errno;
    // With no buffer, fgetxattr returns the value's size, so only a positive result counts as an
    // access list; failure counts as none.
    Describe(st, fgetxattr(FFd, AccessListName, nullptr, 0) > 0, info);
    return 0;
  }
  int Close() override {
    // The descriptor is cleared before closing so that the destructor never closes it a second
    // time, even when close reports an error.
    int fd = FFd;
    FFd = -1;
    return ErrorOf(close(fd));
  }

 private:
  int FFd;
};

class TPosixFileSystem : public TFileSystem {
 public:
  std::unique_ptr<TReadableFile> OpenForReading(const std::string& path,
                                                int& error) override {
    struct stat st;
    int fd = OpenPlainFile(path, O_RDONLY, st, error);
    if (fd < 0) return nullptr;
    return std::make_unique<TPosixReadableFile>(
        fd, static_cast<uint64_t>(st.st_size));
  }

  std::unique_ptr<TWritableFile> CreateTemporary(const std::string& folder,
                                                 const std::string& prefix,
                                                 std::string& path,
                                                 int& error) override {
    TRandomLetters random;
    // Up to 100 names are tried; only a name that already exists leads to another, and any other
    // failure ends the search.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name =
          PathInFolder(folder, prefix + random.Next(TemporaryLetters));
      TPosixPath at(name);
      if ((error = at.Error()) != 0) return nullptr;
      // 0666 through the process's mask, as any new file gets.
      int fd = openat(at.Folder(), at.Name(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if ((error = errno) != EEXIST) return nullptr;
        continue;
      }
      // Between the create and the lock, a RemoveUnlocked elsewhere may take
      // the name away: then the file has no name left, and another is made.
      // Where the system has no locks, the file stays unlocked.
      struct stat st;
      // A lock that would block means another process holds this file, and a link count of 0 means
      // its name was removed after the create. A lock that fails for another reason keeps the
      // file, unlocked.
      if ((flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
          (fstat(fd, &st) == 0 && st.st_nlink == 0)) {
        close(fd);
        continue;
      }
      // The path is written only on success, so after a failure the caller's string is unchanged.
      path = name;
      error = 0;
      return std::make_unique<TPosixWritableFile>(fd);
    }
    error = EEXIST;
    return nullptr;
  }

  std::unique_ptr<TWritableFile> OpenForWritingInPlace(const std::string& path,
                                                       int& error) override {
    struct stat st;
    // O_NOFOLLOW fails with ELOOP when the last part of the path is a link; without O_TRUNC the
    // old bytes stay until written over.
    int fd = OpenPlainFile(path, O_WRONLY | O_NOFOLLOW, st, error);
    if (fd < 0) return nullptr;
    return std::make_unique<TPosixWritableFile>(fd);
  }

  int Stat(const std::string& path, bool followLinks,
           TFileInfo& info) override {
    TPosixPath at(path);
    if (at.Error() != 0) return at.Error();
    struct stat st;
    if (fstatat(at.Folder(), at.Name(), &st,
                followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
      return errno;
    // The access list is asked only of regular files. The xattr calls take one plain path, so
    // Short gives one, through /proc when the folder had to be opened; lgetxattr reads a link
    // itself, as the stat did.
    bool hasAccessList =
        S_ISREG(st.st_mode) &&
        (followLinks ? getxattr : lgetxattr)(at.Short().c_str(), AccessListName,
                                             nullptr, 0) > 0;
    Describe(st, hasAccessList, info);
    return 0;
  }

  int ReadLink(const std::string& path, std::string& target) override {
    TPosixPath at(path);
    if (at.Error() != 0) return at.Error();
    // readlink does not say how long the link is: grow until it fits.
    for (size_t capacity = 256; capacity <= (size_t(1) << 20); capacity *= 2) {
      // Starts at 256 bytes and doubles up to 1 MiB: a 300-byte target fills 256 wholly, then 512
      // holds it with room to spare.
      std::vector<char> buffer(capacity);
      ssize_t n =
          readlinkat(at.Folder(), at.Name(), buffer.data(), buffer.size());
      if (n < 0) return errno;
      // A result that fills the buffer may have been cut, so only a shorter one is known to be
      // whole.
      if (static_cast<size_t>(n) < buffer.size()) {
        target.assign(buffer.data(), static_cast<size_t>(n));
        return 0;
      }
    }
    return ENAMETOOLONG;
  }

  bool MayFollowLink(const std::string& path) override {
    struct stat folder, link;
    // A path that is not a link may be followed; one whose folder or entry cannot be looked up may
    // not.
    return StatWithFolder(path, folder, link) == 0 &&
           (!S_ISLNK(link.st_mode) || TrustedIn(folder, link.st_uid));
  }

  bool MayWrite(const std::string& path) override {
    struct stat folder, file;
    if (StatWithFolder(path, folder, file) != 0) return false;
    TPosixPath at(path);
    // Write permission as faccessat tells it, and in a shared folder an owner that is this user or
    // the folder's owner.
    return at.Error() == 0 && faccessat(at.Folder(), at.Name(), W_OK, 0) == 0 &&
           TrustedIn(folder, file.st_uid);
  }

  int Rename(const std::string& from, const std::string& to) override {
    TPosixPath fromAt(from), toAt(to);
    if (fromAt.Error() != 0) return fromAt.Error();
    if (toAt.Error() != 0) return toAt.Error();
    return ErrorOf(
        renameat(fromAt.Folder(), fromAt.Name(), toAt.Folder(), toAt.Name()));
  }

  int Remove(const std::string& path) override {
    TPosixPath at(path);
    if (at.Error() != 0) return at.Error();
    return ErrorOf(unlinkat(at.Folder(), at.Name(), 0));
  }

  int RemoveUnlocked(const std::string& path) override {
    // Any open file can be locked; the file may not be readable.
    struct stat st;
    int error = 0, fd = -1;
    // Read-only is tried first, then write-only, so a file this user may only write can still be
    // locked; on failure the second attempt's error is returned.
    for (int access : {O_RDONLY, O_WRONLY}) {
      fd = OpenPlainFile(path, access | O_NOFOLLOW, st, error);
      if (fd >= 0) break;
    }
    if (fd < 0) return error;
    // An exclusive lock that does not block succeeds only when no CreateTemporary holds the file
    // open; EWOULDBLOCK becomes EBUSY, and the removal happens while the lock is still held.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
      error = errno == EWOULDBLOCK ? EBUSY : errno;
    else
      error = Remove(path);
    // Closing the descriptor also releases the lock.
    close(fd);
    return error;
  }

  int ListFolder(const std::string& folder,
                 std::vector<std::string>& names) override {
    TPosixPath at(folder);
    if (at.Error() != 0) return at.Error();
    int fd = openat(at.Folder(), at.Name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // On success the stream takes over the descriptor and closedir closes it, so only this failure
    // path closes fd itself.
    DIR* dir = fdopendir(fd);
    if (!dir) {
      int error = errno;
      close(fd);
      return error;
    }
    // The list is cleared only once the folder is open, so a failure to open leaves the caller's
    // names as they were.
    names.clear();
    int error = 0;
    for (;;) {
      // readdir returns null both at the end and on error; errno, zeroed before each call, tells
      // which, 0 meaning the end.
      errno = 0;
      dirent* entry = readdir(dir);
      if (!entry) {
        error = errno;
        break;
      }
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(dir);
    return error;
  }

  int FlushFolder(const std::string& folder) override {
    TPosixPath at(folder);
    if (at.Error() != 0) return at.Error();
    int fd = openat(at.Folder(), at.Name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // fsync on the folder's own descriptor makes its entries, such as a rename's new name,
    // durable.
    int error = ErrorOf(fsync(fd));
    close(fd);
    return error;
  }

  std::string RunningExecutablePath() override {
    std::string path;
    // On Linux /proc/self/exe is a link to the running executable; any failure gives the empty
    // string the interface allows.
    return ReadLink("/proc/self/exe", path) == 0 ? path : std::string();
  }
};

}  // namespace

TFileSystem& TFileSystem::Default() {
  // Built on the first call only, and kept until the program exits.
  static TPosixFileSystem fileSystem;
  return fileSystem;
}
