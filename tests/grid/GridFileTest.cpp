// Loading and saving files: what reaches the disk, and that a failure never
// costs the user the grid or the old file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/FilePath.h"
#include "platform/FileSystem.h"
#include "tests/grid/GridTestSupport.h"

// Users, permission bits, links, limits and signals of POSIX; the Windows
// counterparts are in tests/platform.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

#ifndef _WIN32

// Runs the action in a child process, as an unprivileged user when the tests
// run as root (where permission bits stop no write). Returns its exit code.
int RunInChild(const std::function<int()>& action, bool unprivileged = true,
               rlim_t fileSizeLimit = RLIM_INFINITY) {
  pid_t pid = fork();
  if (pid == 0) {
    if (unprivileged && getuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    }
    if (fileSizeLimit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);  // as the program does at start-up
      rlimit limit{fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(91);
    }
    int code = 99;
    try {
      code = action();
    } catch (...) {
      code = 98;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

#endif  // _WIN32

// 0 when the action raised an error of type E with the message, 1 when it
// raised another, 2 when it raised nothing.
template <class E>
int ExpectError(const std::function<void()>& action,
                const std::string& message) {
  try {
    action();
  } catch (const E& e) {
    return e.what() == message ? 0 : 1;
  } catch (...) {
    return 1;
  }
  return 2;
}

class GridFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Grid.SetColCount(3);
    Grid.SetRowCount(2);
    Fill(Grid, {{"a", "b", "c"}, {"d", "e", "f"}});
    fs::permissions(fs::u8path(Folder.Path()), fs::perms::all);
  }
  std::string Dump() {
    std::string out;
    for (int32_t row = 0; row < Grid.RowCount(); ++row)
      for (int32_t col = 0; col < Grid.ColCount(); ++col)
        out += Grid.Cells(col, row) + ",";
    return out;
  }
  TTempFolder Folder;
  TCellGrid Grid;
  const std::string Saved = "a\tb\tc\t\r\nd\te\tf\t\r\n";
};

TEST_F(GridFileTest, SaveWritesTheWholeGridAndLoadReadsItBack) {
  std::string path = Folder.Path("grid.txt");
  Grid.SaveCellsToFile(path);
  EXPECT_EQ(Saved, ReadFile(path));

  TCellGrid loaded;
  loaded.SetColCount(1);
  loaded.SetRowCount(1);
  loaded.LoadCellsFromFile(path);
  EXPECT_EQ(3, loaded.ColCount());
  EXPECT_EQ(2, loaded.RowCount());
  loaded.SaveCellsToFile(path);
  EXPECT_EQ(Saved, ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"grid.txt"}, Folder.Names());
}

TEST_F(GridFileTest, LoadEmptiesEveryEarlierCellAndGrowsTheCounts) {
  Grid.SetCells(40, 40, "beyond the counts");
  std::string lines;
  for (int i = 0; i < 805; ++i) lines += "r" + std::to_string(i) + "\n";
  lines += std::string(802, '\t') + "wide";
  WriteFile(Folder.Path("big.txt"), lines);
  Grid.SetColCount(800);
  Grid.SetRowCount(800);
  Grid.LoadCellsFromFile(Folder.Path("big.txt"));
  EXPECT_EQ(806, Grid.RowCount());
  EXPECT_EQ(803, Grid.ColCount());
  EXPECT_EQ("", Grid.Cells(40, 40));
  EXPECT_EQ("", Grid.Cells(1, 0));
  EXPECT_EQ("r804", Grid.Cells(0, 804));
  EXPECT_EQ("wide", Grid.Cells(802, 805));

  WriteFile(Folder.Path("empty.txt"), "");
  Grid.LoadCellsFromFile(Folder.Path("empty.txt"));
  EXPECT_EQ(806, Grid.RowCount());
  EXPECT_EQ("", Grid.Cells(0, 804));
}

TEST_F(GridFileTest, AFileThatCannotBeReadLeavesTheGridAsItWas) {
  std::string before = Dump();
  for (const std::string& path :
       {Folder.Path("missing.txt"), Folder.Path(""), ""s}) {
    EXPECT_EQ(0, ExpectError<EFOpenError>([&] { Grid.LoadCellsFromFile(path); },
                                          "Cannot open file " + path))
        << path;
    EXPECT_EQ(before, Dump());
  }
#ifndef _WIN32
  WriteFile(Folder.Path("secret.txt"), "x");
  chmod(Folder.Path("secret.txt").c_str(), 0000);
  std::string secret = Folder.Path("secret.txt");
  EXPECT_EQ(0, RunInChild([&] {
              return ExpectError<EFOpenError>(
                         [&] { Grid.LoadCellsFromFile(secret); },
                         "Cannot open file " + secret) == 0 &&
                             Dump() == before
                         ? 0
                         : 1;
            }));
#endif
}

#ifndef _WIN32

TEST_F(GridFileTest, SaveReplacesTheTargetKeepingItsModeAndFollowingLinks) {
  std::string real = Folder.Path("real.txt");
  WriteFile(real, "old contents that are longer than the grid's text");
  chmod(real.c_str(), 0640);
  std::string link = Folder.Path("link.txt");
  ASSERT_EQ(0, symlink("real.txt", link.c_str()));

  Grid.SaveCellsToFile(link);
  EXPECT_EQ(Saved, ReadFile(real));
  struct stat st;
  ASSERT_EQ(0, lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, stat(real.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ((std::vector<std::string>{"link.txt", "real.txt"}), Folder.Names());
}

TEST_F(GridFileTest, SaveThatCannotCreateTheFileChangesNothing) {
  std::string readOnly = Folder.Path("read-only.txt");
  WriteFile(readOnly, "keep me");
  chmod(readOnly.c_str(), 0444);
  mkdir(Folder.Path("locked").c_str(), 0555);
  std::string inLocked = Folder.Path("locked/new.txt");
  std::string inMissing = Folder.Path("no-such-folder/new.txt");

  for (const std::string& path :
       {readOnly, inLocked, inMissing, Folder.Path("locked"), ""s}) {
    EXPECT_EQ(0, RunInChild([&] {
                return ExpectError<EFCreateError>(
                    [&] { Grid.SaveCellsToFile(path); },
                    "Cannot create file " + path);
              }))
        << path;
  }
  EXPECT_EQ("keep me", ReadFile(readOnly));
  EXPECT_EQ((std::vector<std::string>{"locked", "read-only.txt"}),
            Folder.Names());
  struct stat st;
  EXPECT_NE(0, stat(inLocked.c_str(), &st));
}

TEST_F(GridFileTest, AWriteThatFailsPartWayKeepsTheOldFile) {
  std::string path = Folder.Path("data.txt");
  WriteFile(path, "the old file");
  Grid.SetRowCount(20000);  // about 100 B of grid text against a 4 B limit
  Grid.SetCells(2, 19999, "last");
  int code = RunInChild(
      [&] {
        return ExpectError<EWriteError>([&] { Grid.SaveCellsToFile(path); },
                                        "Stream write error");
      },
      /*unprivileged=*/false, /*fileSizeLimit=*/4096);
  EXPECT_EQ(0, code);
  EXPECT_EQ("the old file", ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"data.txt"}, Folder.Names());
}

#endif  // _WIN32

// The longest path that the test saves to: what POSIX takes, or on Windows
// far past MAX_PATH (wine puts a folder's path on drive C: inside a longer
// POSIX path, which must stay within POSIX's limit too).
#ifdef _WIN32
constexpr size_t LongestPath = 1024;
#else
constexpr size_t LongestPath = 4095;
#endif

// The names that a save makes beside the target fit wherever the target's
// name fits: beside a name of 255 bytes, and in a folder whose path leaves
// just room for the target's name.
TEST_F(GridFileTest, LongNamesAndPathsSave) {
  std::string deep = Folder.Path();
  while (deep.size() + 201 < LongestPath - 40) {
    deep = PathInFolder(deep, std::string(200, 'd'));
    ASSERT_TRUE(fs::create_directory(FsPath(deep)));
  }
  std::string cjk;
  for (int i = 0; i < 80; ++i) cjk += "\xe6\xbc\xa2";  // U+6F22
  struct TCase {
    const char* Name;
    std::string Folder, File;
  } cases[] = {
      {"a name of 255 bytes", Folder.Path(), std::string(251, 'n') + ".txt"},
      {"a name of 80 CJK characters", Folder.Path(), cjk + ".txt"},
      {"the longest path", deep,
       std::string(LongestPath - deep.size() - 5, 'p') + ".txt"},
  };
  // Listed by the system's own file system: mingw's std::filesystem cannot
  // list folders past MAX_PATH.
  auto namesIn = [](const std::string& folder) {
    std::vector<std::string> all, names;
    EXPECT_EQ(0, TFileSystem::Default().ListFolder(folder, all)) << folder;
    for (const std::string& name : all)
      if (!fs::is_directory(FsPath(PathInFolder(folder, name))))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  };
  enum TTarget { New, Existing, WithSecondName };
  for (const TCase& c : cases) {
    std::string path = PathInFolder(c.Folder, c.File);
    std::string second = PathInFolder(c.Folder, "second");
    for (TTarget target : {New, Existing, WithSecondName}) {
      fs::remove(FsPath(path));
      fs::remove(FsPath(second));
      if (target != New) WriteFile(path, "the old file");
      if (target == WithSecondName)
        fs::create_hard_link(FsPath(path), FsPath(second));
      try {
        Grid.SaveCellsToFile(path);
      } catch (const std::exception& e) {
        ADD_FAILURE() << c.Name << " (" << target << "): " << e.what();
      }
      EXPECT_EQ(Saved, ReadFile(path)) << c.Name << " (" << target << ")";
      std::vector<std::string> names = {c.File};
      if (target == WithSecondName) {
        EXPECT_EQ(Saved, ReadFile(second)) << c.Name;
        names = {c.File, "second"};
        std::sort(names.begin(), names.end());
      }
      EXPECT_EQ(names, namesIn(c.Folder)) << c.Name << " (" << target << ")";
    }
    fs::remove(FsPath(path));
    fs::remove(FsPath(second));
  }
}

#ifndef _WIN32

// What the whole process shares is the program's to set at start-up: a save
// leaves the signal dispositions and the file mode mask as it found them.
TEST_F(GridFileTest, ASaveLeavesTheProcessSettingsAlone) {
  EXPECT_EQ(0, RunInChild(
                   [&] {
                     signal(SIGXFSZ, SIG_DFL);
                     umask(027);
                     Grid.SaveCellsToFile(Folder.Path("out.txt"));
                     struct sigaction now {};
                     sigaction(SIGXFSZ, nullptr, &now);
                     return (now.sa_handler == SIG_DFL ? 0 : 1) +
                            (umask(0) == 027 ? 0 : 2);
                   },
                   /*unprivileged=*/false));
}

#endif  // _WIN32

class TRecordingProgress : public TProgress {
 public:
  std::vector<std::pair<uint64_t, uint64_t>> Reports;
  void Progress(uint64_t done, uint64_t total) override {
    Reports.emplace_back(done, total);
  }
  // True when every report is within its total and none goes back.
  bool Steady() const {
    for (size_t i = 0; i < Reports.size(); ++i) {
      if (Reports[i].first > Reports[i].second) return false;
      if (i && Reports[i].second == Reports[i - 1].second &&
          Reports[i].first < Reports[i - 1].first)
        return false;
    }
    return true;
  }
};

TEST_F(GridFileTest, LongLoadsFitsAndSavesReportTheirProgress) {
  std::string lines;
  for (int i = 0; i < 200000; ++i)
    lines += "cell\t" + std::to_string(i) + "\t\r\n";
  WriteFile(Folder.Path("long.txt"), lines);
  TRecordingProgress reading, working;
  TTextBuffer text =
      TCellGrid().ReadFileText(Folder.Path("long.txt"), &reading);
  EXPECT_FALSE(reading.Reports.empty());
  EXPECT_TRUE(reading.Steady());

  TTableMeasurer measurer;
  Grid.SetTextMeasurer(&measurer);
  Grid.SetProgress(&working);
  Grid.LoadCellsFromText(std::move(text));
  Grid.SetColCount(2);
  Grid.FitColumnWidths();
  Grid.SaveCellsToFile(Folder.Path("long.txt"));
  EXPECT_GE(working.Reports.size(),
            9u);  // at least three each for load, fit and save
  EXPECT_TRUE(working.Steady());
  EXPECT_TRUE(lines == ReadFile(Folder.Path("long.txt")));  // no diff of 3 MB
}

}  // namespace
