#include "platform/FilePath.h"

namespace {

#ifdef _WIN32
constexpr bool Windows = true;
#else
constexpr bool Windows = false;
#endif

// The length of the drive at the path's start ("C:"), 0 when none.
size_t DriveLength(const std::string& path) {
  if (!Windows || path.size() < 2 || path[1] != ':') return 0;
  char c = path[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? 2 : 0;
}

// Where the path's name begins: after its last separator or its drive.
size_t NameStart(const std::string& path) {
  size_t start = DriveLength(path);
  for (size_t i = start; i < path.size(); ++i)
    if (IsPathSeparator(path[i])) start = i + 1;
  return start;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '/' || (Windows && c == '\\'); }

std::string FolderOfPath(const std::string& path) {
  size_t start = NameStart(path), drive = DriveLength(path);
  if (start == 0) return ".";
  // A root ("/", "\", "C:\") or a drive alone ("C:") keeps what makes it one.
  if (start == drive || start == drive + 1) return path.substr(0, start);
  return path.substr(0, start - 1);
}

std::string NameOfPath(const std::string& path) {
  return path.substr(NameStart(path));
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || IsPathSeparator(folder.back()) ||
      DriveLength(folder) == folder.size())
    return folder + name;
  return folder + (Windows ? '\\' : '/') + name;
}

bool IsAbsolutePath(const std::string& path) {
  if (!path.empty() && IsPathSeparator(path[0])) return true;
  size_t drive = DriveLength(path);
  return drive != 0 && path.size() > drive && IsPathSeparator(path[drive]);
}
