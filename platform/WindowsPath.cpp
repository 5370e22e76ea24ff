/*
 * Converts the core's UTF-8 paths into UTF-16 for the wide Win32 calls, converts UTF-16 text from
 * the system back into UTF-8, and maps Win32 error codes to <cerrno> numbers. WidePath reports
 * failure through its error argument: EINVAL when the conversion fails, or LastErrno when
 * GetFullPathNameW fails while a long path is being made absolute.
 */
#include "platform/WindowsPath.h"

#include <cerrno>

namespace {

// Paths this long and longer need the prefix: CreateDirectoryW stops 12
// short of MAX_PATH, the other calls at MAX_PATH.
constexpr size_t LongPath = MAX_PATH - 12;

// A text shorter than the prefix compares only its own length, so it never matches.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

}  // namespace

std::wstring WidePath(const std::string& path, int& error) {
  error = 0;
  if (path.empty()) return std::wstring();
  const int bytes = static_cast<int>(path.size());
  // A path with an embedded NUL skips the count and gets size 0, which leads to EINVAL, since
  // Win32 names end at their first NUL; MB_ERR_INVALID_CHARS makes invalid UTF-8 count 0 as well.
  int size = path.find('\0') == std::string::npos
                 ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                       path.data(), bytes, nullptr, 0)
                 : 0;
  // A failed count leaves the buffer empty instead of taking a negative size.
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size <= 0 ||
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), bytes,
                          wide.data(), size) != size) {
    error = EINVAL;
    return std::wstring();
  }
  // With MAX_PATH 260 the limit is 248 units: a 247-unit path is returned as it is, while a
  // 248-unit one is made absolute and prefixed; a path that already carries the prefix is never
  // rewritten.
  if (wide.size() < LongPath || StartsWith(wide, L"\\\\?\\")) return wide;

  // The prefix turns off every rewriting of the path, so the path must be
  // whole first: absolute, with '\' only and without "." or "..".
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // The first call, with no buffer, returns the length including the terminating NUL.
  std::wstring full(length, L'\0');
  if (length == 0) {
    error = LastErrno();
    return std::wstring();
  }
  // Given room, the call returns the length without the NUL, so the resize drops the terminator.
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  full.resize(length);
  if (StartsWith(full, L"\\\\.\\")) return full;  // a device
  // A network path such as \\server\share\x becomes \\?\UNC\server\share\x.
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string Utf8Of(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      utf8.data(), size, nullptr, nullptr);
  return utf8;
}

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NO_MORE_FILES:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return EIO;
  }
}

// Must be called right after the failing Win32 call, before anything else can overwrite the
// thread's last error.
int LastErrno() { return ErrnoOf(GetLastError()); }
