#pragma once
// The main window with scripted dialogs and boxes, and the verbs that the
// window-level fault tests drive it with. Menu clicks go through the
// application's event dispatch, as a real click does, so an error that a
// command lets through reaches the error display.

#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "app/FileDialog.h"
#include "app/Unit1.h"
#include "sheet/SheetGrid.h"
#include "tests/app/Printers.h"
#include "tests/app/ScriptedUserInterface.h"
#include "tests/app/WindowState.h"
#include "tests/grid/GridTestSupport.h"

// Qt paints large areas on the threads of its global pool and waits for
// them; a thread that cannot start under a test's memory limit would make
// that wait last forever. So the pool's threads are started while there is
// room, and kept.
inline void StartQtPoolThreads() {
  static bool started = [] {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    // Outlive the tasks, which may still be leaving acquire() on return.
    static QSemaphore running, release;
    const int count = pool->maxThreadCount();
    for (int i = 0; i < count; ++i)
      pool->start([&] {
        running.release();
        release.acquire();
      });
    running.acquire(count);  // every task on a thread of its own
    release.release(count);
    return true;
  }();
  (void)started;
}

class TWindowFixture {
 public:
  TWindowFixture()
      : FUi(std::make_unique<TScriptedUserInterface>()),
        FForm(std::make_unique<TForm1>(*FUi)) {
    StartQtPoolThreads();
    static_cast<TApplication*>(qApp)->SetUserInterface(FUi.get());
    // Commands run as another user must reach the folder.
    chmod(Folder.Path().c_str(), 0777);
  }
  ~TWindowFixture() {
    FForm.reset();
    static_cast<TApplication*>(qApp)->SetUserInterface(nullptr);
  }

  TForm1& Form() { return *FForm; }
  TSheetGrid& SG() { return *FForm->SG; }
  TScriptedUserInterface& Ui() { return *FUi; }

  std::string Path(const std::string& name) const { return Folder.Path(name); }
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFile(Path(name), bytes);
    return Path(name);
  }

  void Click(QAction* item) {
    QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(item, QEvent::MetaCall);
  }
  void Open(const std::string& path) {
    FUi->Answers.push_back(path);
    Click(Form().Open1);
  }
  void Save() { Click(Form().Save1); }
  void SaveAs(const std::string& path) {
    FUi->Answers.push_back(path);
    Click(Form().SaveAs1);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = Form().focusWidget();
    QTest::keyClick(focused ? focused : &SG(), key, modifiers);
  }
  // Paints the whole window into an image, as showing it would.
  void Show() {
    Form().show();
    (void)Form().grab();
  }
  // Boxes shown since the last call, and none of them any more.
  std::vector<std::string> TakeMessages() {
    return std::exchange(FUi->Messages, {});
  }
  std::vector<std::string> TakeErrors() {
    return std::exchange(FUi->Errors, {});
  }

  std::string GridText() { return GridTextOf(SG()); }
  TWindowState State() { return WindowStateOf(Form()); }

  // A window that holds an opened file, edited since, with its headings
  // unfixed and a range selected: a state that a failed command could spoil
  // in many ways.
  TWindowState Prepare(const std::string& name = "data.txt") {
    Open(Write(name, OldText));
    SG().SetCells(2, 1, "edited");
    Click(Form().Column1Fixed1);
    SG().SetColWidths(2, 123);
    SG().MoveCurrent(1, 2);
    SG().MoveCurrent(2, 3, /*extend=*/true);
    TakeMessages();
    return State();
  }

  TTempFolder Folder;
  const std::string OldText =
      "k\tx\ty\t\r\n1\ta\tb\t\r\n2\tc\td\t\r\n3\te\tf\t\r\n";

 private:
  std::unique_ptr<TScriptedUserInterface> FUi;
  std::unique_ptr<TForm1> FForm;
};

// The application object that every window test runs under.
#define KELVANE_WINDOW_TEST_MAIN(TestClass) \
  int main(int argc, char** argv) {         \
    TApplication app(argc, argv);           \
    app.SetTitle("Kelvane");                \
    app.setQuitOnLastWindowClosed(false);   \
    TestClass test;                         \
    return QTest::qExec(&test, argc, argv); \
  }
