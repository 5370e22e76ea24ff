#pragma once
// Paths and errors as the wide Win32 calls take and give them. The core's
// paths are UTF-8; Windows names are UTF-16.

#include <windows.h>

#include <string>

// The path in UTF-16, and 0; or an empty text and EINVAL when the path is
// not UTF-8 or holds a NUL. A path that one call would not take (MAX_PATH
// and longer) is made absolute and given the "\\?\" prefix, which lifts the
// limit: a file whose name fits its folder is then reached however long the
// folder's path is.
std::wstring WidePath(const std::string& path, int& error);

// UTF-16 text, as from the system, in UTF-8.
std::string Utf8Of(const std::wstring& text);

// The <cerrno> number that stands for a Win32 error code, so that callers
// tell failures apart as they do on POSIX; EIO for one without a match.
int ErrnoOf(DWORD error);

// ErrnoOf(GetLastError()).
int LastErrno();
