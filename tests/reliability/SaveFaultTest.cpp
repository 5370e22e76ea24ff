// Saving under faults: the disk fills at any point of the write, the process
// is killed in the middle of a save, the target is reached through links,
// the folder may not be written. Whatever happens, the old file is there
// byte for byte or the new one is there whole, and no temporary file stays
// behind (a killed process cannot clean up: see KilledMidSave).

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/grid/GridTestSupport.h"
#include "tests/reliability/Limits.h"

namespace {

using namespace std::string_literals;

constexpr size_t MiB = size_t(1) << 20;

class SaveFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { chmod(Folder.Path().c_str(), 0777); }

  // Loads about `bytes` of rows and edits a few of them, so that a save
  // writes both rows copied from the loaded text and rows of their own.
  void MakeLargeGrid(size_t bytes) {
    std::string text;
    text.reserve(bytes + 64);
    char line[64];
    for (int row = 0; text.size() < bytes; ++row) {
      int n = std::snprintf(line, sizeof line, "%08d\tcell text\t%d\r\n", row,
                            row * 7);
      text.append(line, static_cast<size_t>(n));
    }
    Grid.LoadCellsFromText(TTextBuffer::CopyOf(text));
    for (int32_t row = 0; row < Grid.RowCount(); row += 9973)
      Grid.SetCells(1, row, "edited " + std::to_string(row));
    NewText = std::string(
        Grid.WriteCellsToStream('\t', TCellRange::WholeGrid())->Bytes());
  }

  std::string Old(const std::string& name, const std::string& bytes) {
    std::string path = Folder.Path(name);
    WriteFile(path, bytes);
    return path;
  }
  // Hidden names in the folder: temporary files of a save.
  std::vector<std::string> Leftovers(const std::string& folder = "") const {
    std::vector<std::string> hidden;
    std::string path = folder.empty() ? Folder.Path() : Folder.Path(folder);
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name[0] == '.' && name != "." && name != "..")
          hidden.push_back(name);
      }
      closedir(dir);
    }
    return hidden;
  }
  // 0 when the save raised E with the message.
  template <class E>
  int SaveFails(const std::string& path, const std::string& message) {
    try {
      Grid.SaveCellsToFile(path);
    } catch (const E& e) {
      return e.what() == message ? 0 : 1;
    } catch (...) {
      return 2;
    }
    return 3;
  }

  TTempFolder Folder;
  TCellGrid Grid;
  std::string NewText;
  const std::string OldText = "the old file\r\nkept byte for byte\t\r\n";
};

TEST_F(SaveFaultTest, TheDiskFillsAtAnyPointOfTheWrite) {
  MakeLargeGrid(10 * MiB);  // the rows reach the file in pieces of 4 MiB
  const rlim_t size = NewText.size();
  struct TCase {
    const char* Name;
    rlim_t Limit;
  } cases[] = {{"no byte fits", 0},
               {"one byte fits", 1},
               {"the first piece does not fit", 4 * MiB - 1},
               {"the second piece does not fit", 4 * MiB + 4096},
               {"all but the last byte fit", size - 1}};
  for (const TCase& c : cases) {
    std::string path = Old("data.txt", OldText);
    int code = RunInChild(
        [&] { return SaveFails<EWriteError>(path, "Stream write error"); },
        TLimits::FileSizeOf(c.Limit));
    EXPECT_EQ(0, code) << c.Name;
    EXPECT_EQ(OldText, ReadFile(path)) << c.Name;
    EXPECT_EQ(std::vector<std::string>{}, Leftovers()) << c.Name;
  }

  // Exactly enough room: the save goes through.
  std::string path = Old("data.txt", OldText);
  EXPECT_EQ(0, RunInChild(
                   [&] {
                     Grid.SaveCellsToFile(path);
                     return 0;
                   },
                   TLimits::FileSizeOf(size)));
  EXPECT_TRUE(ReadFile(path) == NewText);
  EXPECT_EQ(std::vector<std::string>{}, Leftovers());
}

// A child saves the large grid and is killed with SIGKILL: once the
// temporary file has grown to a given size, or a given time after the save
// began. The target must hold the old text or the new one, whole.
TEST_F(SaveFaultTest, KilledMidSave) {
  MakeLargeGrid(32 * MiB);
  const std::string path = Folder.Path("data.txt");
  enum class TOutcome { Old, New };
  int outcomes[2] = {0, 0}, leftovers = 0;

  auto saveAndKill = [&](const std::function<void(pid_t)>& waitForMoment) {
    WriteFile(path, OldText);
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      try {
        Grid.SaveCellsToFile(path);
      } catch (...) {
        _exit(2);
      }
      _exit(0);
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    close(ready[0]);
    waitForMoment(pid);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0);

    std::string now = ReadFile(path);
    ASSERT_TRUE(now == OldText || now == NewText)
        << "the target holds " << now.size() << " bytes, neither old ("
        << OldText.size() << ") nor new (" << NewText.size() << ")";
    ++outcomes[int(now == OldText ? TOutcome::Old : TOutcome::New)];
    // What a killed save leaves: at most its own temporary file, which is
    // never the target and is removed here for the next round.
    std::vector<std::string> hidden = Leftovers();
    ASSERT_LE(hidden.size(), 1u);
    for (const std::string& name : hidden) {
      EXPECT_EQ(0u, name.find(".data.txt.kelvane-")) << name;
      ++leftovers;
      unlink(Folder.Path(name).c_str());
    }
  };

  // By the size of the temporary file: the parent watches it grow.
  auto tempSize = [&]() -> off_t {
    for (const std::string& name : Leftovers()) {
      struct stat st;
      if (stat(Folder.Path(name).c_str(), &st) == 0) return st.st_size;
    }
    return -1;
  };
  // A child that has ended stays unreaped, so its id is still its own.
  auto ended = [](pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info,
                  WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  };
  for (off_t at : {off_t(0), off_t(4 * MiB), off_t(NewText.size() / 2),
                   off_t(NewText.size())}) {
    saveAndKill([&](pid_t pid) {
      while (tempSize() < at && !ended(pid)) {
      }
    });
  }
  // By time since the save began.
  for (int ms : {0, 1, 3, 10, 30, 100, 300}) {
    saveAndKill([&](pid_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
  }
  std::printf(
      "killed saves: %d left the old file, %d the new one; %d left "
      "a temporary file\n",
      outcomes[0], outcomes[1], leftovers);
  RecordProperty("old", outcomes[0]);
  RecordProperty("new", outcomes[1]);
  RecordProperty("temporary_files_left", leftovers);
}

TEST_F(SaveFaultTest, LinksAreFollowedAndStay) {
  mkdir(Folder.Path("other").c_str(), 0777);
  Grid.SetColCount(2);
  Grid.SetRowCount(1);
  Fill(Grid, {{"new", "text"}});
  const std::string saved = "new\ttext\t\r\n";
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Links;  // link, target
    std::string Real;  // the file that the save must replace
  } cases[] = {
      {"to a file beside it", {{"link.txt", "real.txt"}}, "real.txt"},
      {"to another folder", {{"link.txt", "other/real.txt"}}, "other/real.txt"},
      {"by a relative path", {{"other/link.txt", "../real.txt"}}, "real.txt"},
      {"by an absolute path",
       {{"link.txt", Folder.Path("other/real.txt")}},
       "other/real.txt"},
      {"through a chain",
       {{"link.txt", "middle.txt"}, {"middle.txt", "other/real.txt"}},
       "other/real.txt"},
  };
  for (const TCase& c : cases) {
    for (bool exists : {true, false}) {
      std::string real = Folder.Path(c.Real);
      unlink(real.c_str());
      if (exists) WriteFile(real, OldText);
      for (const auto& [link, target] : c.Links)
        ASSERT_EQ(0, symlink(target.c_str(), Folder.Path(link).c_str()));

      Grid.SaveCellsToFile(Folder.Path(c.Links.front().first));
      EXPECT_EQ(saved, ReadFile(real)) << c.Name << " exists " << exists;
      for (const auto& [link, target] : c.Links) {
        struct stat st;
        ASSERT_EQ(0, lstat(Folder.Path(link).c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.Name << ": " << link;
        unlink(Folder.Path(link).c_str());
      }
      EXPECT_EQ(std::vector<std::string>{}, Leftovers()) << c.Name;
      EXPECT_EQ(std::vector<std::string>{}, Leftovers("other")) << c.Name;
    }
  }

  // A loop of links names no file: nothing is created.
  symlink("b.txt", Folder.Path("a.txt").c_str());
  symlink("a.txt", Folder.Path("b.txt").c_str());
  EXPECT_EQ(0, SaveFails<EFCreateError>(
                   Folder.Path("a.txt"),
                   "Cannot create file " + Folder.Path("a.txt")));
  EXPECT_EQ(std::vector<std::string>{}, Leftovers());
}

TEST_F(SaveFaultTest, PermissionBitsAndOwnerAreKept) {
  Fill(Grid, {{"x"}});
  std::string path = Folder.Path("data.txt");
  std::vector<mode_t> modes = {0600, 0604, 0640, 0644, 0664, 0700, 0755};
  if (getuid() == 0) modes.push_back(0444);  // root writes read-only files
  for (mode_t mode : modes) {
    WriteFile(path, OldText);
    chmod(path.c_str(), mode);
    Grid.SaveCellsToFile(path);
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(mode, st.st_mode & 07777) << std::oct << mode;
  }
  if (getuid() == 0) {  // a privileged save keeps the file's owner
    ASSERT_EQ(0, chown(path.c_str(), 65534, 65534));
    Grid.SaveCellsToFile(path);
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(65534u, st.st_uid);
    EXPECT_EQ(65534u, st.st_gid);
  }
  // A new file gets the bits that the process's umask leaves.
  for (mode_t mask : {022, 077, 002}) {
    std::string made = Folder.Path("new-" + std::to_string(mask) + ".txt");
    ASSERT_EQ(0, RunInChild([&] {
                umask(mask);
                Grid.SaveCellsToFile(made);
                return 0;
              }));
    struct stat st;
    ASSERT_EQ(0, stat(made.c_str(), &st));
    EXPECT_EQ(0666 & ~mask, st.st_mode & 07777) << std::oct << mask;
  }
}

// Where the user may not write, a save fails as "cannot create" and the old
// file stays byte for byte: also a file that could be written in place, in
// a folder where no temporary file can be made beside it.
TEST_F(SaveFaultTest, WhereTheUserMayNotWrite) {
  mkdir(Folder.Path("locked").c_str(), 0777);
  std::string inLocked = Old("locked/data.txt", OldText);
  chmod(inLocked.c_str(), 0666);
  chmod(Folder.Path("locked").c_str(), 0555);
  std::string linkToLocked = Folder.Path("link.txt");
  symlink("locked/data.txt", linkToLocked.c_str());
  std::string readOnlyByLink = Old("read-only.txt", OldText);
  chmod(readOnlyByLink.c_str(), 0444);
  std::string linkToReadOnly = Folder.Path("link2.txt");
  symlink("read-only.txt", linkToReadOnly.c_str());

  for (const std::string& path : {inLocked, linkToLocked, linkToReadOnly}) {
    EXPECT_EQ(0, RunInChild(
                     [&] {
                       return SaveFails<EFCreateError>(
                           path, "Cannot create file " + path);
                     },
                     TLimits::AsNobody()))
        << path;
  }
  EXPECT_EQ(OldText, ReadFile(inLocked));
  EXPECT_EQ(OldText, ReadFile(readOnlyByLink));
  EXPECT_EQ(std::vector<std::string>{}, Leftovers());
  EXPECT_EQ(std::vector<std::string>{}, Leftovers("locked"));
}

}  // namespace
