// Saving among several users: sticky folders that everyone may write to,
// links and files that another user put there, a file that a group shares,
// files with several names, set-id bits, access lists. The suite runs as
// root and saves as root or as one of two unprivileged users of its own: A
// owns files and folders, B is a member of A's group. Each case saves once
// and then looks at the file that the save reached: its bytes (new when
// saved, old when refused), owner, group, mode and access list, whether it is
// still the same file, and that no file of the save stays behind.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

#include "tests/grid/GridTestSupport.h"
#include "tests/reliability/Limits.h"

namespace {

// A's ids are the same numbers that TLimits::AsNobody uses. None of these ids needs an entry in
// the user database, because RunInChild sets them by number.
constexpr uid_t UserA = 65534;
constexpr gid_t GroupA = 65534;
constexpr uid_t UserB = 65533;
constexpr gid_t GroupB = 65533;
constexpr gid_t Team = 65532;  // A's group, which B belongs to

const std::string OldText = "the old text\r\nof the file\t\r\n";
const std::string NewText = "new\ttext\t\r\n";
const char* const AclName = "system.posix_acl_access";

enum class TSaver { Root, A, B };

// Picks the ids that RunInChild switches to for the saver. A gets an empty supplementary list, so
// it keeps none of root's groups. B also gets Team, which lets it write where Team has group
// write. Root returns default limits, which change no id and no limit.
TLimits LimitsOf(TSaver saver) {
  switch (saver) {
    case TSaver::A:
      return TLimits::AsUser(UserA, GroupA);
    case TSaver::B:
      return TLimits::AsUser(UserB, GroupB, {GroupB, Team});
    default:
      return {};
  }
}

// The files of one case, made by root in a folder of their own.
class TCaseFiles {
 public:
  // Opens the case's base folder to others, so that A and B can pass through it to the folders
  // that the case makes inside.
  TCaseFiles() { chmod(FBase.Path().c_str(), 0755); }
  std::string Path(const std::string& name) const { return FBase.Path(name); }

  void Folder(const std::string& name, mode_t mode, uid_t owner = 0,
              gid_t group = 0) {
    // The folder is made as 0700 and only then given its owner and its full mode, including a
    // sticky bit such as 01777. The final bits therefore do not depend on the umask.
    mkdir(Path(name).c_str(), 0700);
    Own(name, mode, owner, group);
  }
  void File(const std::string& name, mode_t mode, uid_t owner = 0,
            gid_t group = 0) {
    WriteFile(Path(name), OldText);
    Own(name, mode, owner, group);
  }
  void Link(const std::string& name, const std::string& target, uid_t owner) {
    // lchown changes the link itself, not its target. The link gets owner as both uid and gid,
    // which for UserA is GroupA.
    symlink(target.c_str(), Path(name).c_str());
    lchown(Path(name).c_str(), owner, owner);
  }
  void HardLink(const std::string& name, const std::string& existing) {
    // Both names are relative to the case folder. The new name points to the same inode, which
    // OtherNames checks after the save.
    link(Path(existing).c_str(), Path(name).c_str());
  }
  // An access list that lets B read and write besides the mode's bits.
  bool Acl(const std::string& name) {
    struct TEntry {
      uint16_t Tag, Perm;
      uint32_t Id;
    } entries[] = {{0x01, 6, ~0u},
                   {0x02, 6, UserB},
                   {0x04, 4, ~0u},
                   {0x10, 6, ~0u},
                   {0x20, 4, ~0u}};
    // The value is a four-byte header followed by the raw bytes of the entries: 8 bytes each with
    // no padding, 44 in all. Where the file system refuses it, setxattr fails and Acl returns
    // false, which AnAccessListIsKept turns into a skip.
    std::string value("\x02\0\0\0", 4);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return setxattr(Path(name).c_str(), AclName, value.data(), value.size(),
                    0) == 0;
  }

  // Names that a save made, anywhere under the case's folder.
  std::vector<std::string> SaveLeftovers(const std::string& folder = "") {
    std::vector<std::string> found;
    std::string path = folder.empty() ? FBase.Path() : Path(folder);
    // Matches names that contain ".kelvane-". A name found in the top folder is reported as
    // "/name", and one found inside "sticky" as "sticky/name". Only entries whose d_type is DT_DIR
    // are searched further.
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name, sub = folder + "/" + name;
        if (name == "." || name == "..") continue;
        if (name.find(".kelvane-") != std::string::npos) found.push_back(sub);
        if (entry->d_type == DT_DIR)
          for (const std::string& inner : SaveLeftovers(sub.substr(1)))
            found.push_back(inner);
      }
      closedir(dir);
    }
    return found;
  }

  std::string Save;                     // the name that the user saves under
  std::string Watched;                  // the file that the save reaches
  std::vector<std::string> OtherNames;  // further names of that file
  std::string Absent;                   // a name that must not come into being
  const char* Unsupported = nullptr;    // what this file system cannot hold

 private:
  void Own(const std::string& name, mode_t mode, uid_t owner, gid_t group) {
    chown(Path(name).c_str(), owner, group);
    // Owner and group default to root, so a case that passes neither gets a root-owned entry.
    chmod(Path(name).c_str(), mode);  // after chown, which drops set-id bits
  }
  TTempFolder FBase;
};

struct TUserCase {
  const char* Name;
  TSaver Saver;
  std::function<void(TCaseFiles&)> Make;
  bool Saves;  // otherwise refused as "cannot create", nothing changed
  uid_t Owner;
  gid_t Group;
  mode_t Mode;
  bool SameFile;  // the file keeps its inode (not checked when false)
};

// gtest calls this to print a parameter, so a failure names the case rather than dumping its
// bytes.
void PrintTo(const TUserCase& c, std::ostream* os) { *os << c.Name; }

std::string AclOf(const std::string& path) {
  char value[256];
  // A missing list, or any error, yields an empty string. That lets a file without a list compare
  // equal before and after the save.
  ssize_t size = getxattr(path.c_str(), AclName, value, sizeof value);
  return size > 0 ? std::string(value, static_cast<size_t>(size)) : "";
}

class SaveAcrossUsers : public ::testing::TestWithParam<TUserCase> {};

TEST_P(SaveAcrossUsers, KeepsWhatTheFileIsOrRefuses) {
  // Switching to A or B needs root. Without it, RunInChild would keep the current ids and the
  // expectations would not hold.
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as its users";
  const TUserCase& c = GetParam();
  TCaseFiles files;
  c.Make(files);
  // Make runs first, because only it can find out that the file system lacks a feature.
  if (files.Unsupported) GTEST_SKIP() << "no " << files.Unsupported;
  std::string watched = files.Path(files.Watched);
  struct stat before {};
  if (!files.Watched.empty()) {
    ASSERT_EQ(0, stat(watched.c_str(), &before));
  }
  std::string aclBefore = AclOf(watched);

  TCellGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(1);
  Fill(grid, {{"new", "text"}});
  std::string path = files.Path(files.Save);
  // Child exit codes: 0 means saved; 1 means refused with exactly "Cannot create file <path>"; 2
  // means any other EFCreateError. RunInChild adds Raised for other exceptions, NoLimits when the
  // ids could not be set, and 100 plus the signal for a killed child.
  int code = RunInChild(
      [&] {
        try {
          grid.SaveCellsToFile(path);
          return 0;
        } catch (const EFCreateError& e) {
          return e.what() == "Cannot create file " + path ? 1 : 2;
        }
      },
      LimitsOf(c.Saver));
  // A refused case must fail with exactly that message. Any other failure, even one that leaves
  // the file untouched, counts against it.
  EXPECT_EQ(c.Saves ? 0 : 1, code) << (code == 0   ? "saved"
                                       : code == 1 ? "refused"
                                                   : "failed otherwise");

  if (!files.Watched.empty()) {
    EXPECT_EQ(c.Saves ? NewText : OldText, ReadFile(watched));
    struct stat after {};
    ASSERT_EQ(0, stat(watched.c_str(), &after));
    EXPECT_EQ(c.Owner, after.st_uid);
    EXPECT_EQ(c.Group, after.st_gid);
    // The mask keeps the set-id and sticky bits. An expected 0755 therefore fails if a 06755 file
    // kept its set-id bits.
    EXPECT_EQ(c.Mode, after.st_mode & 07777) << std::oct << after.st_mode;
    if (c.SameFile) {
      // A save may replace the file with a new inode and still pass when SameFile is false. The
      // owner, group, mode and list checks must then hold for the new file.
      EXPECT_EQ(before.st_ino, after.st_ino) << "a new file";
    }
    EXPECT_EQ(aclBefore, AclOf(watched)) << "the access list";
    for (const std::string& other : files.OtherNames) {
      struct stat st {};
      // Each further name must still be a name of the watched file and read the same bytes. A save
      // that renamed a new file over the target would cut that name off.
      ASSERT_EQ(0, stat(files.Path(other).c_str(), &st));
      EXPECT_EQ(after.st_ino, st.st_ino) << other << " is no longer a name";
      EXPECT_EQ(ReadFile(watched), ReadFile(files.Path(other))) << other;
    }
  }
  if (!files.Absent.empty()) {
    struct stat st;
    // lstat also sees a dangling link, so anything made under the absent name counts.
    EXPECT_NE(0, lstat(files.Path(files.Absent).c_str(), &st))
        << files.Absent << " was made";
  }
  EXPECT_EQ(std::vector<std::string>{}, files.SaveLeftovers());
}

// "sticky" is root's and "sticky-a" is A's, both writable by all. "elsewhere" lets only root
// write.
void StickyFolders(TCaseFiles& f) {
  f.Folder("sticky", 01777);                   // root's, as /tmp
  f.Folder("sticky-a", 01777, UserA, GroupA);  // A's
  f.Folder("elsewhere", 0755);
}

// The lambda after the Values names each test from its case's Name.
INSTANTIATE_TEST_SUITE_P(
    SaveFault, SaveAcrossUsers,
    ::testing::Values(
        TUserCase{"AnotherUsersLinkInAStickyFolderIsNotFollowed", TSaver::Root,
                  [](TCaseFiles& f) {
                    StickyFolders(f);
                    f.File("elsewhere/root.txt", 0644);
                    // The link belongs to A, but root saves through it in root's sticky folder.
                    // The save must be refused and root.txt kept, inode and all.
                    f.Link("sticky/report.txt", "../elsewhere/root.txt", UserA);
                    f.Save = "sticky/report.txt";
                    f.Watched = "elsewhere/root.txt";
                  },
                  false, 0, 0, 0644, true},
        TUserCase{"AnotherUsersDanglingLinkInAStickyFolderMakesNothing",
                  TSaver::Root,
                  [](TCaseFiles& f) {
                    StickyFolders(f);
                    // The link's target does not exist. Following it would create
                    // elsewhere/made.txt, which Absent forbids.
                    f.Link("sticky/new.txt", "../elsewhere/made.txt", UserA);
                    f.Save = "sticky/new.txt";
                    f.Absent = "elsewhere/made.txt";
                  },
                  false, 0, 0, 0, false},
        TUserCase{"TheSaversOwnLinkInAStickyFolderIsFollowed", TSaver::A,
                  [](TCaseFiles& f) {
                    StickyFolders(f);
                    // A saves through its own link, so the save reaches mine.txt. The inode may
                    // change.
                    f.File("sticky/mine.txt", 0640, UserA, GroupA);
                    f.Link("sticky/link.txt", "mine.txt", UserA);
                    f.Save = "sticky/link.txt";
                    f.Watched = "sticky/mine.txt";
                  },
                  true, UserA, GroupA, 0640, false},
        TUserCase{"TheFolderOwnersLinkInAStickyFolderIsFollowed", TSaver::Root,
                  [](TCaseFiles& f) {
                    StickyFolders(f);
                    f.File("elsewhere/root.txt", 0644);
                    // The link is A's, and so is the sticky folder, so root's save follows it to
                    // root's file.
                    f.Link("sticky-a/link.txt", "../elsewhere/root.txt", UserA);
                    f.Save = "sticky-a/link.txt";
                    f.Watched = "elsewhere/root.txt";
                  },
                  true, 0, 0, 0644, false},
        TUserCase{"AnotherUsersFileInAStickyFolderIsRefused", TSaver::Root,
                  [](TCaseFiles& f) {
                    StickyFolders(f);
                    // The file belongs to A, not to root, which saves, nor to root's sticky
                    // folder. A refusal must keep even its set-uid bit.
                    f.File("sticky/out.txt", 04777, UserA, GroupA);
                    f.Save = f.Watched = "sticky/out.txt";
                  },
                  false, UserA, GroupA, 04777, true},
        TUserCase{"TheFolderOwnersFileInAStickyFolderKeepsItsOwner", TSaver::B,
                  [](TCaseFiles& f) {
                    StickyFolders(f);
                    // B saves to A's world-writable file in A's sticky folder. The save must not
                    // hand the file to B.
                    f.File("sticky-a/shared.txt", 0666, UserA, GroupA);
                    f.Save = f.Watched = "sticky-a/shared.txt";
                  },
                  true, UserA, GroupA, 0666, true},
        TUserCase{"AGroupMembersSaveKeepsOwnerAndGroup", TSaver::B,
                  [](TCaseFiles& f) {
                    // B can reach and write this folder and file only through Team, the group that
                    // LimitsOf gives it.
                    f.Folder("team", 0770, UserA, Team);
                    f.File("team/data.txt", 0660, UserA, Team);
                    f.Save = f.Watched = "team/data.txt";
                  },
                  true, UserA, Team, 0660, true},
        TUserCase{"AnotherUsersWritableFileKeepsItsOwner", TSaver::B,
                  [](TCaseFiles& f) {
                    f.Folder("open", 0777);
                    // 0646 lets B write only as "other"; it is neither the owner nor in GroupA.
                    f.File("open/a.txt", 0646, UserA, GroupA);
                    f.Save = f.Watched = "open/a.txt";
                  },
                  true, UserA, GroupA, 0646, true},
        TUserCase{"AFileWithTwoNamesKeepsBoth", TSaver::Root,
                  [](TCaseFiles& f) {
                    f.Folder("plain", 0755);
                    f.File("plain/one.txt", 0644);
                    f.HardLink("plain/two.txt", "plain/one.txt");
                    f.Save = f.Watched = "plain/one.txt";
                    f.OtherNames = {"plain/two.txt"};
                  },
                  true, 0, 0, 0644, true},
        TUserCase{"SetIdBitsAreNotCarried", TSaver::Root,
                  [](TCaseFiles& f) {
                    f.Folder("plain", 0755);
                    // Without a second name the file may be replaced, but the result must lose
                    // both set-id bits.
                    f.File("plain/tool.txt", 06755);
                    f.Save = f.Watched = "plain/tool.txt";
                  },
                  true, 0, 0, 0755, false},
        TUserCase{"SetIdBitsAreNotCarriedInPlaceEither", TSaver::Root,
                  [](TCaseFiles& f) {
                    f.Folder("plain", 0755);
                    f.File("plain/tool.txt", 06755);
                    // The second name keeps the file's inode, yet the set-id bits must still be
                    // dropped.
                    f.HardLink("plain/tool2.txt", "plain/tool.txt");
                    f.Save = f.Watched = "plain/tool.txt";
                    f.OtherNames = {"plain/tool2.txt"};
                  },
                  true, 0, 0, 0755, true},
        TUserCase{"AnAccessListIsKept", TSaver::Root,
                  [](TCaseFiles& f) {
                    f.Folder("plain", 0755);
                    f.File("plain/acl.txt", 0664);
                    if (!f.Acl("plain/acl.txt")) f.Unsupported = "access lists";
                    f.Save = f.Watched = "plain/acl.txt";
                  },
                  true, 0, 0, 0664, true},
        TUserCase{"AFileTheSaverMayNotWriteIsRefused", TSaver::B,
                  [](TCaseFiles& f) {
                    f.Folder("open", 0777);
                    // The folder lets B create files, but the file itself is read-only to B, so
                    // the save is refused.
                    f.File("open/a-only.txt", 0644, UserA, GroupA);
                    f.Save = f.Watched = "open/a-only.txt";
                  },
                  false, UserA, GroupA, 0644, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
