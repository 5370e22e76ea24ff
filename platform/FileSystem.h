#pragma once
// The core's one seam to the operating system: files, the disk and the
// running executable. Everything of the core that touches a file goes
// through a TFileSystem, so that tests can put a fake that injects faults in
// its place, and so that another operating system needs only another
// implementation of this header.
//
// Calls report failure as an error number from <cerrno> (0 for success), as
// the caller decides what a failure means: the same failed open is "cannot
// open" to a load and "cannot create" to a save. EINTR is passed on, not
// retried, so that the callers' retries are tested too.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What a stat says of a path.
struct TFileInfo {
  enum class TKind { Regular, Directory, Link, Other };
  TKind Kind = TKind::Other;
  uint64_t Size = 0;
  uint32_t Mode = 0;  // permission bits, setuid, setgid and sticky included
  uint32_t Owner = 0, Group = 0;
  uint64_t Links = 1;  // names of the file
};

// The outcome of a read or a write: how many bytes moved, or why none did.
struct TIoResult {
  size_t Bytes = 0;
  int Error = 0;
};

// A plain file open for reading. Any thread may read from it at once.
class TReadableFile {
 public:
  virtual ~TReadableFile() = default;
  // Up to `size` bytes at `offset`; fewer near the end or when the system
  // gives fewer, none at the end.
  virtual TIoResult ReadAt(uint64_t offset, char* data, size_t size) = 0;
  // The size when the file was opened.
  virtual uint64_t Size() const = 0;
};

// A new file open for writing, at the end of what was written.
class TWritableFile {
 public:
  virtual ~TWritableFile() = default;
  // Writes some of the bytes: all, fewer, or none with an error.
  virtual TIoResult Write(const char* data, size_t size) = 0;
  // Starts sending [offset, offset + size) on to the disk without waiting;
  // only a hint, so that the flush at the end waits for less.
  virtual void StartFlush(uint64_t offset, uint64_t size) = 0;
  // Waits until every byte written is on the disk.
  virtual int Flush() = 0;
  virtual int SetMode(uint32_t mode) = 0;
  virtual int SetOwner(uint32_t owner, uint32_t group) = 0;
  // Closes the file; a failure here can mean the data did not all arrive.
  virtual int Close() = 0;
};

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;

  // The operating system's own, which the program uses; lives for as long as
  // the program.
  static TFileSystem& Default();

  // Opens a plain file for reading without blocking: a named pipe or a
  // device is refused (EINVAL) rather than waited for.
  virtual std::unique_ptr<TReadableFile> OpenForReading(const std::string& path,
                                                        int& error) = 0;
  // Creates a new file in `folder`, named `prefix` and a few random
  // characters, with the permissions that a new file gets there (0666 less
  // the process's mask). Its path goes to `path`.
  virtual std::unique_ptr<TWritableFile> CreateTemporary(
      const std::string& folder, const std::string& prefix, std::string& path,
      int& error) = 0;

  // What the path names; with followLinks false a link is told as a link.
  virtual int Stat(const std::string& path, bool followLinks,
                   TFileInfo& info) = 0;
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  // True when this process may write to the existing file.
  virtual bool MayWrite(const std::string& path) = 0;
  // Replaces `to` with `from` in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Makes the folder's list of names durable (after a rename in it).
  virtual int FlushFolder(const std::string& folder) = 0;

  // The full path of the running executable; empty when it cannot be told.
  virtual std::string RunningExecutablePath() = 0;
};
