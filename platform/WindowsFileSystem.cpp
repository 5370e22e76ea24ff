// The file system of Windows, the one the program uses there, through the
// wide Win32 calls. What the interface's POSIX notions become here:
//
// - Permission bits: Windows has the read-only attribute. A file that has it
//   reads as 0444, any other as 0666 (a folder as 0555 or 0777); SetMode sets
//   the attribute when the owner's write bit is off and clears it otherwise.
//   There are no setuid, setgid or sticky bits.
// - Owner, group and access list live in the file's security descriptor,
//   which Rename carries over to the new file (ReplaceFileW). So Stat reports
//   owner and group 0 and no further access list, and SetOwner has nothing
//   to do: a rename over the target loses none of them. A file with other
//   hard links is still written in place, as on POSIX.
// - Shared folders: access lists of the folder decide who may do what; there
//   is no sticky-folder rule, so every link may be followed and every file
//   that this user may open for writing may be saved.
// - Links: a symbolic link reads as the path of the file it finally leads
//   to; a link whose target is missing is not followed.
// - Locks: the temporary file is open without FILE_SHARE_DELETE, so that no
//   process can remove it while it is written; RemoveUnlocked removes only
//   a file that nobody holds open that way.
// - Durability: FlushFileBuffers for a file, renames written through
//   (MOVEFILE_WRITE_THROUGH); a folder has no flush of its own.

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/FilePath.h"
#include "platform/FileSystem.h"
#include "platform/RandomLetters.h"
#include "platform/WindowsPath.h"

namespace {

// ReadFile and WriteFile count in 32 bits.
constexpr size_t MaxPiece = size_t(1) << 30;
constexpr DWORD ShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a replaced file keeps of its attributes (a read-only file is not
// replaced; the archive bit tells of the change, as for any write).
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Closes the handle when it goes.
struct THandle {
  HANDLE Handle;
  explicit THandle(HANDLE handle) : Handle(handle) {}
  ~THandle() {
    if (Valid()) CloseHandle(Handle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool Valid() const { return Handle != INVALID_HANDLE_VALUE; }
};

int ErrorOf(BOOL succeeded) { return succeeded ? 0 : LastErrno(); }

// CreateFileW on a UTF-8 path; an invalid handle with `error` set on
// failure.
HANDLE Open(const std::string& path, DWORD access, DWORD share,
            DWORD disposition, DWORD flags, int& error) {
  std::wstring wide = WidePath(path, error);
  if (wide.empty()) {
    if (error == 0) error = ENOENT;
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                              flags, nullptr);
  error = handle == INVALID_HANDLE_VALUE ? LastErrno() : 0;
  return handle;
}

bool IsSymbolicLink(HANDLE handle, DWORD attributes) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag,
                                      sizeof tag) &&
         tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

int Describe(HANDLE handle, TFileInfo& info) {
  info = TFileInfo{};
  // A device (NUL, CON, COM1) or a pipe has no file information to tell.
  if (GetFileType(handle) != FILE_TYPE_DISK) return 0;
  BY_HANDLE_FILE_INFORMATION about;
  if (!GetFileInformationByHandle(handle, &about)) return LastErrno();
  const DWORD attributes = about.dwFileAttributes;
  bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
  info.Kind = IsSymbolicLink(handle, attributes) ? TFileInfo::TKind::Link
              : folder                           ? TFileInfo::TKind::Directory
                                                 : TFileInfo::TKind::Regular;
  info.Mode = (attributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666) |
              (folder ? 0111 : 0);
  info.Links = about.nNumberOfLinks;
  return 0;
}

// A plain file on a disk: a device, a pipe or a folder is refused (EINVAL).
int CheckPlainFile(HANDLE handle) {
  TFileInfo info;
  if (int error = Describe(handle, info)) return error;
  return info.Kind == TFileInfo::TKind::Regular ? 0 : EINVAL;
}

class TWindowsReadableFile : public TReadableFile {
 public:
  TWindowsReadableFile(HANDLE handle, uint64_t size)
      : FHandle(handle), FSize(size) {}
  // Each read names its offset, so threads can read through one handle.
  TIoResult ReadAt(uint64_t offset, char* data, size_t size) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!ReadFile(FHandle.Handle, data,
                  static_cast<DWORD>(std::min(size, MaxPiece)), &read, &at)) {
      DWORD error = GetLastError();
      return {0, error == ERROR_HANDLE_EOF ? 0 : ErrnoOf(error)};
    }
    return {read, 0};
  }
  uint64_t Size() const override { return FSize; }

 private:
  THandle FHandle;
  uint64_t FSize;
};

class TWindowsWritableFile : public TWritableFile {
 public:
  explicit TWindowsWritableFile(HANDLE handle) : FHandle(handle) {}
  TIoResult Write(const char* data, size_t size) override {
    DWORD written = 0;
    if (!WriteFile(FHandle.Handle, data,
                   static_cast<DWORD>(std::min(size, MaxPiece)), &written,
                   nullptr))
      return {0, LastErrno()};
    return {written, 0};
  }
  // Windows has no call that starts a flush without waiting for it.
  void StartFlush(uint64_t, uint64_t) override {}
  int Flush() override { return ErrorOf(FlushFileBuffers(FHandle.Handle)); }
  // Leaves the position of the next write where it is.
  int Truncate(uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ErrorOf(SetFileInformationByHandle(FHandle.Handle, FileEndOfFileInfo,
                                              &end, sizeof end));
  }
  int SetMode(uint32_t mode) override {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(FHandle.Handle, FileBasicInfo, &basic,
                                      sizeof basic))
      return LastErrno();
    DWORD attributes = basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (!(mode & 0200)) attributes |= FILE_ATTRIBUTE_READONLY;
    // Times of 0 stay as they are.
    basic = FILE_BASIC_INFO{};
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return ErrorOf(SetFileInformationByHandle(FHandle.Handle, FileBasicInfo,
                                              &basic, sizeof basic));
  }
  // The owner is in the security descriptor that a replace keeps.
  int SetOwner(uint32_t, uint32_t) override { return 0; }
  int Stat(TFileInfo& info) override { return Describe(FHandle.Handle, info); }
  int Close() override {
    HANDLE handle = FHandle.Handle;
    FHandle.Handle = INVALID_HANDLE_VALUE;
    return ErrorOf(CloseHandle(handle));
  }

 private:
  THandle FHandle;
};

class TWindowsFileSystem : public TFileSystem {
 public:
  // Others may read, write, rename or remove the file meanwhile, as on
  // POSIX; a program that holds it open without sharing keeps it from us.
  std::unique_ptr<TReadableFile> OpenForReading(const std::string& path,
                                                int& error) override {
    THandle file(Open(path, GENERIC_READ, ShareAll, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, error));
    LARGE_INTEGER size;
    if (!file.Valid() || (error = CheckPlainFile(file.Handle)) != 0)
      return nullptr;
    if (!GetFileSizeEx(file.Handle, &size)) {
      error = LastErrno();
      return nullptr;
    }
    auto readable = std::make_unique<TWindowsReadableFile>(
        file.Handle, static_cast<uint64_t>(size.QuadPart));
    file.Handle = INVALID_HANDLE_VALUE;
    return readable;
  }

  std::unique_ptr<TWritableFile> CreateTemporary(const std::string& folder,
                                                 const std::string& prefix,
                                                 std::string& path,
                                                 int& error) override {
    TRandomLetters random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name =
          PathInFolder(folder, prefix + random.Next(TemporaryLetters));
      // Others may read it, but not remove it: that is its lock.
      HANDLE file = Open(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error);
      if (file == INVALID_HANDLE_VALUE) {
        if (error == EEXIST) continue;
        return nullptr;
      }
      path = name;
      return std::make_unique<TWindowsWritableFile>(file);
    }
    error = EEXIST;
    return nullptr;
  }

  std::unique_ptr<TWritableFile> OpenForWritingInPlace(const std::string& path,
                                                       int& error) override {
    // Readable too: telling what the file is reads its attributes, which
    // write access alone does not allow. The old bytes are read through a
    // handle of their own, which the sharing lets in.
    THandle file(Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, error));
    if (!file.Valid()) return nullptr;
    TFileInfo info;
    if ((error = Describe(file.Handle, info)) != 0) return nullptr;
    if (info.Kind != TFileInfo::TKind::Regular) {
      error = info.Kind == TFileInfo::TKind::Link ? ELOOP : EINVAL;
      return nullptr;
    }
    auto writable = std::make_unique<TWindowsWritableFile>(file.Handle);
    file.Handle = INVALID_HANDLE_VALUE;
    return writable;
  }

  int Stat(const std::string& path, bool followLinks,
           TFileInfo& info) override {
    int error = 0;
    // Attributes only: a file that another program holds open without
    // sharing can still be looked at.
    THandle file(
        Open(path, FILE_READ_ATTRIBUTES, ShareAll, OPEN_EXISTING,
             FILE_FLAG_BACKUP_SEMANTICS |
                 (followLinks ? 0 : DWORD{FILE_FLAG_OPEN_REPARSE_POINT}),
             error));
    return file.Valid() ? Describe(file.Handle, info) : error;
  }

  int ReadLink(const std::string& path, std::string& target) override {
    int error = 0;
    THandle file(Open(path, FILE_READ_ATTRIBUTES, ShareAll, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, error));
    if (!file.Valid()) return error;
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
      DWORD length = GetFinalPathNameByHandleW(
          file.Handle, final.data(), static_cast<DWORD>(final.size()),
          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length == 0) return LastErrno();
      if (length < final.size()) {
        final.resize(length);
        break;
      }
      final.resize(length);
    }
    // The system answers with the "\\?\" prefix; the path goes on without.
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0)
      final = L"\\\\" + final.substr(8);
    else if (final.compare(0, 4, L"\\\\?\\") == 0 &&
             final.size() < MAX_PATH + 4)
      final = final.substr(4);
    target = Utf8Of(final);
    return 0;
  }

  bool MayFollowLink(const std::string&) override { return true; }

  bool MayWrite(const std::string& path) override {
    int error = 0;
    std::wstring wide = WidePath(path, error);
    DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES
                                    : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
      return false;
    // The access list allows it, and no program holds the file open
    // without sharing it.
    THandle file(Open(path, GENERIC_WRITE, ShareAll, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, error));
    return file.Valid();
  }

  // An existing target is replaced so that it keeps all that it is besides
  // its bytes: attributes, security descriptor, creation time, other
  // streams. It steps aside under a backup name (the temporary file's name
  // and "~", which the temporary names leave room for) until the new file
  // has its name, and comes back if the replace fails after that.
  int Rename(const std::string& from, const std::string& to) override {
    int error = 0;
    std::wstring wideFrom = WidePath(from, error);
    if (error != 0) return error;
    std::wstring wideTo = WidePath(to, error);
    if (error != 0) return error;
    DWORD attributes = GetFileAttributesW(wideTo.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return ErrorOf(
          MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    std::wstring backup = WidePath(from + "~", error);
    if (error != 0) return error;
    if (ReplaceFileW(
            wideTo.c_str(), wideFrom.c_str(), backup.c_str(),
            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
            nullptr, nullptr)) {
      // Windows keeps the attributes; wine's replace does not, so they are
      // set again where they differ.
      const DWORD now = GetFileAttributesW(wideTo.c_str());
      const DWORD kept =
          (now & ~KeptAttributes) | (attributes & KeptAttributes);
      if (now != INVALID_FILE_ATTRIBUTES && now != kept)
        SetFileAttributesW(wideTo.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
      // A backup that stays holds the old bytes: nothing is lost.
      DeleteFileW(backup.c_str());
      return 0;
    }
    DWORD failure = GetLastError();
    if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
      MoveFileExW(backup.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH);
    return ErrnoOf(failure);
  }

  int Remove(const std::string& path) override {
    int error = 0;
    std::wstring wide = WidePath(path, error);
    if (error != 0) return error;
    return ErrorOf(DeleteFileW(wide.c_str()));
  }

  // A temporary file that a save still writes cannot be removed: its
  // handle does not share deletion, and the removal fails with a sharing
  // violation, told as EBUSY.
  int RemoveUnlocked(const std::string& path) override {
    TFileInfo info;
    if (int error = Stat(path, /*followLinks=*/false, info)) return error;
    if (info.Kind != TFileInfo::TKind::Regular) return EINVAL;
    return Remove(path);
  }

  int ListFolder(const std::string& folder,
                 std::vector<std::string>& names) override {
    int error = 0;
    std::wstring pattern = WidePath(PathInFolder(folder, "*"), error);
    if (error != 0) return error;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return LastErrno();
    names.clear();
    do {
      std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(Utf8Of(name));
    } while (FindNextFileW(search, &found));
    DWORD last = GetLastError();
    FindClose(search);
    return last == ERROR_NO_MORE_FILES ? 0 : ErrnoOf(last);
  }

  int FlushFolder(const std::string&) override { return 0; }

  std::string RunningExecutablePath() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      DWORD length = GetModuleFileNameW(nullptr, path.data(),
                                        static_cast<DWORD>(path.size()));
      if (length == 0) return std::string();
      if (length < path.size()) {
        path.resize(length);
        return Utf8Of(path);
      }
      path.resize(path.size() * 2);  // cut off: try a larger buffer
    }
  }
};

}  // namespace

TFileSystem& TFileSystem::Default() {
  static TWindowsFileSystem fileSystem;
  return fileSystem;
}
