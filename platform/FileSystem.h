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
// retried, so that the callers' retries are tested too. A path may be as long
// as the system lets a file's name be within its folder, also where the whole
// path is longer than one call of the system takes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a stat says of a path.
struct TFileInfo {
  enum class TKind { Regular, Directory, Link, Other };
  TKind Kind = TKind::Other;
  uint32_t Mode = 0;  // permission bits, setuid, setgid and sticky included
  uint32_t Owner = 0, Group = 0;
  uint64_t Links = 1;  // names of the file
  // An access list beyond the permission bits (POSIX: an ACL), which a new
  // file in the file's place would not have.
  bool HasAccessList = false;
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

// A file open for writing, at the end of what was written: a new one, or an
// existing one written over from its start.
class TWritableFile {
 public:
  // For SetOwner: leaves the owner or the group as it is.
  static constexpr uint32_t Unchanged = UINT32_MAX;

  virtual ~TWritableFile() = default;
  // Writes some of the bytes: all, fewer, or none with an error.
  virtual TIoResult Write(const char* data, size_t size) = 0;
  // Starts sending [offset, offset + size) on to the disk without waiting;
  // only a hint, so that the flush at the end waits for less.
  virtual void StartFlush(uint64_t offset, uint64_t size) = 0;
  // Waits until every byte written is on the disk.
  virtual int Flush() = 0;
  // Cuts the file to `size` bytes.
  virtual int Truncate(uint64_t size) = 0;
  virtual int SetMode(uint32_t mode) = 0;
  // Gives the file to another owner or group; the system decides who may
  // give what.
  virtual int SetOwner(uint32_t owner, uint32_t group) = 0;
  // What the open file is now.
  virtual int Stat(TFileInfo& info) = 0;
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
  // Creates a new file in `folder`, named `prefix` and TemporaryLetters
  // random letters and digits, with the permissions that a new file gets
  // there (0666 less the process's mask). Its path goes to `path`. The file
  // is locked for as long as it is open, so that RemoveUnlocked of any
  // process leaves it alone.
  virtual std::unique_ptr<TWritableFile> CreateTemporary(
      const std::string& folder, const std::string& prefix, std::string& path,
      int& error) = 0;
  static constexpr size_t TemporaryLetters = 6;
  // Opens an existing plain file for writing over its bytes from the start,
  // without emptying it. A link is not followed (ELOOP).
  virtual std::unique_ptr<TWritableFile> OpenForWritingInPlace(
      const std::string& path, int& error) = 0;

  // What the path names; with followLinks false a link is told as a link.
  virtual int Stat(const std::string& path, bool followLinks,
                   TFileInfo& info) = 0;
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  // Whether a save may follow the link at `path`. In a shared folder (one
  // that everyone may write to but only owners delete from, as a sticky,
  // world-writable folder such as /tmp) only a link of this process's user
  // or of the folder's owner is followed, as the kernel's protected_symlinks
  // rule has it, whatever the system is set to.
  virtual bool MayFollowLink(const std::string& path) = 0;
  // True when this process may write to the existing file: its permissions
  // allow it, and in a shared folder it is this user's or the folder owner's
  // (the kernel's protected_regular rule).
  virtual bool MayWrite(const std::string& path) = 0;
  // Replaces `to` with `from` in one step. A system that can replace a file
  // safely only through a backup name uses `from` followed by "~" for it, so
  // `from`'s name leaves room for one more byte.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Removes the file unless a process holds it open from CreateTemporary
  // (EBUSY then): the leftover of a process that ended before removing it.
  virtual int RemoveUnlocked(const std::string& path) = 0;
  // The names in the folder, without "." and "..".
  virtual int ListFolder(const std::string& folder,
                         std::vector<std::string>& names) = 0;
  // Makes the folder's list of names durable (after a rename in it).
  virtual int FlushFolder(const std::string& folder) = 0;

  // The full path of the running executable; empty when it cannot be told.
  virtual std::string RunningExecutablePath() = 0;
};
