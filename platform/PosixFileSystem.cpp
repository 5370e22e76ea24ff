// The file system of POSIX systems, the one the program uses on Linux.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <vector>

#include "platform/FileSystem.h"

namespace {

TIoResult Outcome(ssize_t n) {
  if (n < 0) return {0, errno};
  return {static_cast<size_t>(n), 0};
}

int ErrorOf(int result) { return result == 0 ? 0 : errno; }

class TPosixReadableFile : public TReadableFile {
 public:
  TPosixReadableFile(int fd, uint64_t size) : FFd(fd), FSize(size) {}
  ~TPosixReadableFile() override { close(FFd); }
  TIoResult ReadAt(uint64_t offset, char* data, size_t size) override {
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
    sync_file_range(FFd, static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
  }
  int Flush() override { return ErrorOf(fsync(FFd)); }
  int SetMode(uint32_t mode) override { return ErrorOf(fchmod(FFd, mode)); }
  int SetOwner(uint32_t owner, uint32_t group) override {
    return ErrorOf(fchown(FFd, owner, group));
  }
  int Close() override {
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
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = EINVAL;
      close(fd);
      return nullptr;
    }
    error = 0;
    return std::make_unique<TPosixReadableFile>(
        fd, static_cast<uint64_t>(st.st_size));
  }

  std::unique_ptr<TWritableFile> CreateTemporary(const std::string& folder,
                                                 const std::string& prefix,
                                                 std::string& path,
                                                 int& error) override {
    static const char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = folder + "/" + prefix;
      for (int i = 0; i < 6; ++i) name += Letters[random() % 62];
      // 0666 through the process's mask, as any new file gets.
      int fd =
          open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        path = name;
        error = 0;
        return std::make_unique<TPosixWritableFile>(fd);
      }
      if (errno != EEXIST) break;
    }
    error = errno;
    return nullptr;
  }

  int Stat(const std::string& path, bool followLinks,
           TFileInfo& info) override {
    struct stat st;
    int result =
        followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    if (result != 0) return errno;
    info.Kind = S_ISREG(st.st_mode)   ? TFileInfo::TKind::Regular
                : S_ISDIR(st.st_mode) ? TFileInfo::TKind::Directory
                : S_ISLNK(st.st_mode) ? TFileInfo::TKind::Link
                                      : TFileInfo::TKind::Other;
    info.Size = static_cast<uint64_t>(st.st_size);
    info.Mode = st.st_mode & 07777;
    info.Owner = st.st_uid;
    info.Group = st.st_gid;
    info.Links = st.st_nlink;
    return 0;
  }

  int ReadLink(const std::string& path, std::string& target) override {
    // readlink does not say how long the link is: grow until it fits.
    for (size_t capacity = 256; capacity <= (size_t(1) << 20); capacity *= 2) {
      std::vector<char> buffer(capacity);
      ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
      if (n < 0) return errno;
      if (static_cast<size_t>(n) < buffer.size()) {
        target.assign(buffer.data(), static_cast<size_t>(n));
        return 0;
      }
    }
    return ENAMETOOLONG;
  }

  bool MayWrite(const std::string& path) override {
    return access(path.c_str(), W_OK) == 0;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return ErrorOf(rename(from.c_str(), to.c_str()));
  }

  int Remove(const std::string& path) override {
    return ErrorOf(unlink(path.c_str()));
  }

  int FlushFolder(const std::string& folder) override {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ErrorOf(fsync(fd));
    close(fd);
    return error;
  }

  std::string RunningExecutablePath() override {
    std::string path;
    return ReadLink("/proc/self/exe", path) == 0 ? path : std::string();
  }
};

}  // namespace

TFileSystem& TFileSystem::Default() {
  static TPosixFileSystem fileSystem;
  return fileSystem;
}
