// File > Save and Save As under faults, through the main window: each
// failure shows "Error Saving File!" and nothing else, the grid and the
// window stay as they were, the old file stays byte for byte and no
// temporary file is left.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/reliability/Limits.h"
#include "tests/reliability/WindowFixture.h"

namespace {

struct TSaveFault {
  const char* Name;
  // Sets the fault up in an opened window; returns the name that Save As
  // is given, or "" for File > Save (to the opened file).
  std::function<std::string(TWindowFixture&)> Arrange;
  TLimits Limits;
  // The files that must keep their old bytes, by name in the folder.
  std::vector<std::string> Kept;
};

// Hidden names, that is temporary files, in the folder and its subfolders.
std::vector<std::string> Leftovers(const TTempFolder& folder) {
  std::vector<std::string> hidden;
  std::function<void(const std::string&)> walk = [&](const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.') hidden.push_back(dir + "/" + name);
        if (entry->d_type == DT_DIR) walk(dir + "/" + name);
      }
      closedir(d);
    }
  };
  walk(folder.Path());
  return hidden;
}

}  // namespace

class TForm1SaveFaultTest : public QObject {
  Q_OBJECT

 private slots:
  void failedSavesChangeNothing() {
    const TSaveFault faults[] = {
        {"the disk fills",
         [](TWindowFixture&) { return std::string(); },
         TLimits::FileSizeOf(1),
         {"data.txt"}},
        {"the folder is read-only",
         [](TWindowFixture& w) {
           mkdir(w.Path("locked").c_str(), 0777);
           w.Prepare("locked/data.txt");
           chmod(w.Path("locked/data.txt").c_str(), 0666);
           chmod(w.Path("locked").c_str(), 0555);
           return std::string();
         },
         TLimits::AsNobody(),
         {"locked/data.txt"}},
        {"the target is read-only",
         [](TWindowFixture& w) {
           chmod(w.Path("data.txt").c_str(), 0444);
           return std::string();
         },
         TLimits::AsNobody(),
         {"data.txt"}},
        {"the folder does not exist",
         [](TWindowFixture& w) { return w.Path("missing/data.txt"); },
         {},
         {"data.txt"}},
        {"the target is a folder",
         [](TWindowFixture& w) {
           mkdir(w.Path("folder.txt").c_str(), 0777);
           return w.Path("folder.txt");
         },
         {},
         {"data.txt"}},
        {"the target links into a read-only folder",
         [](TWindowFixture& w) {
           mkdir(w.Path("locked").c_str(), 0777);
           w.Write("locked/other.txt", w.OldText);
           chmod(w.Path("locked/other.txt").c_str(), 0666);
           chmod(w.Path("locked").c_str(), 0555);
           symlink("locked/other.txt", w.Path("link.txt").c_str());
           return w.Path("link.txt");
         },
         TLimits::AsNobody(),
         {"data.txt", "locked/other.txt"}},
        {"the target is a loop of links",
         [](TWindowFixture& w) {
           symlink("b.txt", w.Path("a.txt").c_str());
           symlink("a.txt", w.Path("b.txt").c_str());
           return w.Path("a.txt");
         },
         {},
         {"data.txt"}},
    };
    for (const TSaveFault& fault : faults) {
      TWindowFixture w;
      w.Prepare();
      std::string saveAs = fault.Arrange(w);
      TWindowState before = w.State();
      int code = RunLimited(
          [&] {
            if (saveAs.empty())
              w.Save();
            else
              w.SaveAs(saveAs);
            if (w.TakeMessages() !=
                std::vector<std::string>{"Error Saving File!"})
              return 1;
            if (!w.TakeErrors().empty()) return 2;
            return w.State() == before ? 0 : 3;
          },
          fault.Limits);
      QVERIFY2(
          code == 0,
          (fault.Name + (": the save gave " + std::to_string(code))).c_str());
      for (const std::string& name : fault.Kept)
        QVERIFY2(ReadFile(w.Path(name)) == w.OldText, fault.Name);
      QVERIFY2(Leftovers(w.Folder).empty(), fault.Name);
    }
  }

  // The same window saves through a link: the file it points to is
  // replaced, the link and the file's permission bits stay.
  void saveThroughALink() {
    TWindowFixture w;
    w.Prepare();
    std::string real = w.Write("real.txt", "old");
    chmod(real.c_str(), 0640);
    symlink("real.txt", w.Path("link.txt").c_str());
    std::string expected = w.GridText();
    w.SaveAs(w.Path("link.txt"));
    QCOMPARE(w.TakeMessages(), std::vector<std::string>{"File Saved!"});
    QCOMPARE(ReadFile(real), expected);
    struct stat st;
    QCOMPARE(lstat(w.Path("link.txt").c_str(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));
    QCOMPARE(stat(real.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0640u);
    QVERIFY(Leftovers(w.Folder).empty());
  }
};

KELVANE_WINDOW_TEST_MAIN(TForm1SaveFaultTest)
#include "Form1SaveFaultTest.moc"
