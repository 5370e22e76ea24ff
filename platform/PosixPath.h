#pragma once
// A path as the POSIX *at calls take it: an open folder and a name within it.
// A path shorter than PATH_MAX is taken as it is. A longer one, which no
// single call takes, is reached one piece at a time, so that a file whose
// name fits in its folder can be reached however long the folder's path is.

#include <string>

class TPosixPath {
 public:
  explicit TPosixPath(const std::string& path);
  ~TPosixPath();
  TPosixPath(const TPosixPath&) = delete;
  TPosixPath& operator=(const TPosixPath&) = delete;

  // 0, or why the folder could not be reached.
  int Error() const { return FError; }
  // AT_FDCWD or the open folder; lives as long as this object.
  int Folder() const { return FFolder; }
  const char* Name() const { return FName.c_str(); }
  // A path to the same place that one call takes, for the calls without an
  // *at form: through /proc when the folder had to be opened.
  std::string Short() const;

 private:
  int FFolder;
  int FError = 0;
  std::string FName;
};
