// How paths are cut into folder and name and put together again, as this
// system writes them.

#include <gtest/gtest.h>

#include "platform/FilePath.h"

namespace {

struct TPathCase {
  std::string Path, Folder, Name;
  bool Absolute;
};

#ifdef _WIN32
const TPathCase Cases[] = {
    {"C:\\Work\\grid.txt", "C:\\Work", "grid.txt", true},
    {"C:\\grid.txt", "C:\\", "grid.txt", true},
    {"C:\\Work\\", "C:\\Work", "", true},  // a folder's own path
    {"C:\\", "C:\\", "", true},
    {"C:grid.txt", "C:", "grid.txt", false},  // in C:'s current folder
    {"C:/Work/grid.txt", "C:/Work", "grid.txt", true},
    {"\\\\server\\share\\grid.txt", "\\\\server\\share", "grid.txt", true},
    {"\\grid.txt", "\\", "grid.txt", true},
    {"Work\\grid.txt", "Work", "grid.txt", false},
    {"grid.txt", ".", "grid.txt", false},
    {"ab:c.txt", ".", "ab:c.txt", false},  // a stream of a file, no drive
};
#else
const TPathCase Cases[] = {
    {"/home/k/grid.txt", "/home/k", "grid.txt", true},
    {"/grid.txt", "/", "grid.txt", true},
    {"/usr/bin/", "/usr/bin", "", true},  // a folder's own path
    {"/", "/", "", true},
    {"work/grid.txt", "work", "grid.txt", false},
    {"grid.txt", ".", "grid.txt", false},
    {"C:\\grid.txt", ".", "C:\\grid.txt", false},  // one name on POSIX
};
#endif

TEST(FilePathTest, CutsIntoFolderAndNameAndJoinsThemAgain) {
  for (const TPathCase& c : Cases) {
    EXPECT_EQ(c.Folder, FolderOfPath(c.Path)) << c.Path;
    EXPECT_EQ(c.Name, NameOfPath(c.Path)) << c.Path;
    EXPECT_EQ(c.Absolute, IsAbsolutePath(c.Path)) << c.Path;
    // The joined path names the same file: the same folder and name again.
    std::string joined = PathInFolder(FolderOfPath(c.Path), NameOfPath(c.Path));
    EXPECT_EQ(c.Folder, FolderOfPath(joined)) << joined;
    EXPECT_EQ(c.Name, NameOfPath(joined)) << joined;
  }
}

}  // namespace
