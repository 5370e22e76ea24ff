// Saving under faults: the disk fills at any point of the write, the process
// is killed in the middle of a save, the target is reached through links,
// the folder may not be written. Whatever happens, the old file is there
// byte for byte or the new one is there whole, and no temporary file stays
// behind (a killed process cannot clean up; the next save of the same target
// does: see KilledMidSave).

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
  // Hidden names of `now` that are not in `before`.
  static std::vector<std::string> NewNames(
      const std::vector<std::string>& before,
      const std::vector<std::string>& now) {
    std::vector<std::string> made;
    for (const std::string& name : now)
      if (std::find(before.begin(), before.end(), name) == before.end())
        made.push_back(name);
    return made;
  }
  // The size of a hidden file that is not in `before`, -1 while there is
  // none: the temporary file of a save that runs.
  off_t NewestSize(const std::vector<std::string>& before) const {
    for (const std::string& name : NewNames(before, Leftovers())) {
      struct stat st;
      if (stat(Folder.Path(name).c_str(), &st) == 0) return st.st_size;
    }
    return -1;
  }
  // A child that has ended stays unreaped, so its id is still its own.
  static bool Ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info,
                  WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  }
  // Starts a child that saves the grid to `path`; returns once it runs.
  pid_t StartSave(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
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
    if (read(ready[0], &byte, 1) != 1) ADD_FAILURE() << "no save started";
    close(ready[0]);
    return pid;
  }
  // Starts a save and kills it at the moment that `waitForMoment` waits for,
  // unless it has ended before. The moment is told the child and the hidden
  // names that were there before the save began.
  using TMoment =
      std::function<void(pid_t, const std::vector<std::string>& before)>;
  void KillSave(const std::string& path, const TMoment& waitForMoment) {
    std::vector<std::string> before = Leftovers();
    pid_t pid = StartSave(path);
    ASSERT_GT(pid, 0);
    waitForMoment(pid, before);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0);
  }
  // The moment when a file that the save made has `size` bytes.
  TMoment WhenANewFileHas(off_t size) const {
    return [this, size](pid_t pid, const std::vector<std::string>& before) {
      while (NewestSize(before) < size && !Ended(pid)) {
      }
    };
  }
  static TMoment After(int ms) {
    return [ms](pid_t, const std::vector<std::string>&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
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
// began. The target must hold the old text or the new one, whole. Each
// killed save leaves its temporary file; the next save that runs to its end
// removes them all.
TEST_F(SaveFaultTest, KilledMidSave) {
  MakeLargeGrid(32 * MiB);
  const std::string path = Folder.Path("data.txt");
  int outcomes[2] = {0, 0}, leftovers = 0;

  auto saveAndKill = [&](const TMoment& waitForMoment) {
    WriteFile(path, OldText);
    std::vector<std::string> before = Leftovers();
    KillSave(path, waitForMoment);
    std::string now = ReadFile(path);
    ASSERT_TRUE(now == OldText || now == NewText)
        << "the target holds " << now.size() << " bytes, neither old ("
        << OldText.size() << ") nor new (" << NewText.size() << ")";
    ++outcomes[now == OldText ? 0 : 1];
    // What a killed save leaves: at most its own temporary file.
    std::vector<std::string> made = NewNames(before, Leftovers());
    ASSERT_LE(made.size(), 1u);
    for (const std::string& name : made)
      EXPECT_EQ(0u, name.find(".data.txt.kelvane-")) << name;
    leftovers += static_cast<int>(made.size());
  };

  // By the size of the temporary file: the parent watches it grow.
  for (off_t at : {off_t(0), off_t(4 * MiB), off_t(NewText.size() / 2),
                   off_t(NewText.size())}) {
    saveAndKill(WhenANewFileHas(at));
  }
  // By time since the save began.
  for (int ms : {0, 1, 3, 10, 30, 100, 300}) {
    saveAndKill(After(ms));
  }
  Grid.SaveCellsToFile(path);
  EXPECT_TRUE(ReadFile(path) == NewText);
  EXPECT_EQ(std::vector<std::string>{}, Leftovers());
  std::printf(
      "killed saves: %d left the old file, %d the new one; %d left "
      "a temporary file, which the next save removed\n",
      outcomes[0], outcomes[1], leftovers);
  RecordProperty("old", outcomes[0]);
  RecordProperty("new", outcomes[1]);
  RecordProperty("temporary_files_left", leftovers);
}

// The save in place (the file has a second name, which a rename would cut
// off), killed at any moment: the target holds the old text or the new one,
// or, when the kill came in the middle of the write in place, the complete
// old text is in the copy beside it. Both names always show the same file.
TEST_F(SaveFaultTest, KilledMidSaveInPlace) {
  MakeLargeGrid(16 * MiB);
  std::string oldText;
  while (oldText.size() < 16 * MiB) oldText += "an old line\tof the file\r\n";
  const std::string path = Folder.Path("data.txt");
  const std::string second = Folder.Path("second.txt");
  WriteFile(path, oldText);
  ASSERT_EQ(0, link(path.c_str(), second.c_str()));
  struct stat first;
  ASSERT_EQ(0, stat(path.c_str(), &first));
  enum { Old, New, InCopy };
  int outcomes[3] = {0, 0, 0};

  auto saveAndKill = [&](const TMoment& waitForMoment) {
    WriteFile(path, oldText);  // over the same file
    KillSave(path, waitForMoment);
    struct stat st;
    ASSERT_EQ(0, stat(second.c_str(), &st));
    ASSERT_EQ(first.st_ino, st.st_ino) << "the second name lost its file";
    ASSERT_EQ(0, stat(path.c_str(), &st));
    ASSERT_EQ(first.st_ino, st.st_ino) << "the target is another file";
    std::vector<std::string> copies;
    for (const std::string& name : Leftovers())
      if (name.rfind(".data.txt.kelvane-old-", 0) == 0) copies.push_back(name);
    ASSERT_LE(copies.size(), 1u);
    // A copy by its final name is always whole.
    for (const std::string& copy : copies) {
      EXPECT_TRUE(ReadFile(Folder.Path(copy)) == oldText) << copy;
      unlink(Folder.Path(copy).c_str());
    }
    std::string now = ReadFile(path);
    if (now == oldText) {
      ++outcomes[Old];
    } else if (now == NewText) {
      ++outcomes[New];
    } else {
      ASSERT_EQ(1u, copies.size())
          << "the target holds neither text and no copy keeps the old one";
      ++outcomes[InCopy];
    }
  };

  // While the copy of the old bytes is made.
  for (off_t at : {off_t(0), off_t(oldText.size() / 2)}) {
    saveAndKill(WhenANewFileHas(at));
  }
  // Once the write in place has begun.
  for (int ms : {0, 0, 1, 2, 5, 10}) {
    saveAndKill([&](pid_t pid, const std::vector<std::string>&) {
      int fd = open(path.c_str(), O_RDONLY);
      char start[8] = {};
      while (!Ended(pid) && pread(fd, start, sizeof start, 0) == 8 &&
             std::string(start, 8) == oldText.substr(0, 8)) {
      }
      close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
  }
  // By time since the save began.
  for (int ms : {0, 1, 3, 10, 30, 100, 300, 1000}) {
    saveAndKill(After(ms));
  }
  Grid.SaveCellsToFile(path);
  EXPECT_TRUE(ReadFile(second) == NewText);
  EXPECT_EQ(std::vector<std::string>{}, Leftovers());
  std::printf(
      "killed saves in place: %d left the old file, %d the new one, %d a "
      "file between with the old text whole in the copy beside it\n",
      outcomes[Old], outcomes[New], outcomes[InCopy]);
  RecordProperty("old", outcomes[Old]);
  RecordProperty("new", outcomes[New]);
  RecordProperty("old_in_copy", outcomes[InCopy]);
}

// The next save of the same target removes what killed saves left of it,
// also beside a name so long that the temporary names are shortened; it
// removes nothing else: not the temporary file of a save that is still
// running, not a copy of old bytes, not the files of another target.
TEST_F(SaveFaultTest, ASaveRemovesWhatKilledSavesOfItsTargetLeft) {
  MakeLargeGrid(8 * MiB);
  const std::vector<std::string> others = {
      ".data.txt.kelvane-old-Qw3456",  // old bytes of a save killed in place
      ".other.txt.kelvane-Ab1234",     // another target's
      "data.txt.kelvane-Ab1234",       // not hidden: not a save's
      ".data.txt.kelvane-Ab123",       // not a save's pattern
      ".data.txt.kelvane-Held00",      // a save that is still writing
  };
  for (const std::string& name : others)
    WriteFile(Folder.Path(name), "not a leftover");
  // A running save holds its temporary file locked.
  int held = open(Folder.Path(".data.txt.kelvane-Held00").c_str(), O_RDONLY);
  ASSERT_EQ(0, flock(held, LOCK_EX));

  for (const std::string& name : {"data.txt"s, std::string(255, 'n')}) {
    std::string path = Old(name, OldText);
    std::vector<std::string> before = Leftovers();
    for (int kills = 0; kills < 2; ++kills) {
      KillSave(path, WhenANewFileHas(off_t(MiB)));
    }
    EXPECT_EQ(2u, NewNames(before, Leftovers()).size()) << name.size();
    Grid.SaveCellsToFile(path);
    EXPECT_EQ(std::vector<std::string>{}, NewNames(before, Leftovers()))
        << name.size();
    unlink(path.c_str());
  }
  close(held);
  std::vector<std::string> expected = others;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, Folder.Names());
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
