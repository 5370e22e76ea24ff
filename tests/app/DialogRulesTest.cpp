// The rules of the dialogs and boxes, and how the Qt ones are set up.

#include <QtTest>

#include "app/Application.h"
#include "app/FileDialog.h"
#include "app/QtUserInterface.h"
#include "tests/app/Printers.h"
#include "tests/app/ScriptedUserInterface.h"

namespace {
// Where Qt would keep the user's settings during this test.
QString ConfigHome;
}  // namespace

class TDialogRulesTest : public QObject {
  Q_OBJECT

 private slots:
  // Each slot named with a _data ending fills a table that the slot of the same name reads with
  // QFETCH, so that slot runs once per row. The rows here show that the extension is added only
  // when the last path component has no dot. "/d.x/name" gains ".txt" because its dot lies in the
  // folder, while "/d/name." stays as it is because a trailing dot already ends the name. "/d/"
  // and the empty path come back unchanged.
  void withDefaultExt_data() {
    QTest::addColumn<std::string>("path");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("no extension")
        << std::string("/d/name") << std::string("/d/name.txt");
    QTest::newRow("own extension")
        << std::string("/d/name.csv") << std::string("/d/name.csv");
    QTest::newRow("dot in the folder only")
        << std::string("/d.x/name") << std::string("/d.x/name.txt");
    QTest::newRow("relative") << std::string("name") << std::string("name.txt");
    QTest::newRow("trailing dot")
        << std::string("/d/name.") << std::string("/d/name.");
    QTest::newRow("a folder") << std::string("/d/") << std::string("/d/");
    QTest::newRow("empty") << std::string() << std::string();
  }
  void withDefaultExt() {
    QFETCH(std::string, path);
    QFETCH(std::string, expected);
    QCOMPARE(WithDefaultExt(path, "txt"), expected);
  }

  void dialogFolder_data() {
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<std::string>("expected");
    // One final slash is dropped, so "/usr/bin/" becomes "/usr/bin", but a path that is only "/"
    // keeps it, since dropping it would leave an empty folder.
    QTest::newRow("final slash dropped")
        << std::string("/usr/bin/") << std::string("/usr/bin");
    QTest::newRow("root kept") << std::string("/") << std::string("/");
    QTest::newRow("no slash")
        << std::string("/usr/bin") << std::string("/usr/bin");
    QTest::newRow("empty") << std::string() << std::string();
  }
  void dialogFolder() {
    QFETCH(std::string, folder);
    QFETCH(std::string, expected);
    QCOMPARE(DialogFolder(folder), expected);
  }

  // The row names tie the rule to byte order around '.': "!" and "-" sort before it and get no
  // period, "/" sorts after it and gets one. The lead byte of a UTF-8 character above 0x7f also
  // gets one. A text already ending in '.' and the empty text are left alone.
  void errorDisplayText_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("letter") << std::string("Cannot open file /a/b")
                            << std::string("Cannot open file /a/b.");
    QTest::newRow("period") << std::string("Done.") << std::string("Done.");
    QTest::newRow("exclamation sorts before")
        << std::string("Oops!") << std::string("Oops!");
    QTest::newRow("hyphen sorts before")
        << std::string("a-") << std::string("a-");
    QTest::newRow("slash sorts after")
        << std::string("/a/") << std::string("/a/.");
    QTest::newRow("byte above 0x7f")
        << std::string("caf\xc3\xa9") << std::string("caf\xc3\xa9.");
    QTest::newRow("empty") << std::string() << std::string();
  }
  void errorDisplayText() {
    QFETCH(std::string, text);
    QFETCH(std::string, expected);
    QCOMPARE(ErrorDisplayText(text), expected);
  }

  // The scripted interface answers the first Execute with a path and the second with nullopt,
  // which cancels.
  void executeKeepsTheConfirmedName() {
    TScriptedUserInterface ui;
    TOpenDialog dialog(nullptr, ui);
    dialog.SetDefaultExt("txt");
    ui.Answers = {std::string("/d/first"), std::nullopt};
    // The confirmed "/d/first" gains the default extension before it is kept.
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), std::string("/d/first.txt"));
    // A cancelled Execute returns false and leaves the name from the earlier confirmation in
    // place.
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.FileName(), std::string("/d/first.txt"));
    // The second dialog was offered the name kept by the first one.
    QCOMPARE(ui.Dialogs.back().FileName, std::string("/d/first.txt"));
  }

  void qtFileDialogs_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
  }
  // Builds the Qt box from the program's own dialog description, both in open and in save mode.
  void qtFileDialogs() {
    QFETCH(bool, save);
    QTemporaryDir dir;
    TScriptedUserInterface ui;
    TFileDialog dialog(nullptr, ui,
                       save ? TFileDialogKind::Save : TFileDialogKind::Open);
    dialog.SetFilter("Text File|*.txt");
    dialog.SetInitialDir(dir.path().toStdString() + "/");
    auto box = TQtUserInterface::NewFileDialog(dialog, nullptr);
    QCOMPARE(box->acceptMode(),
             save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile holds for open as well as save.
    QCOMPARE(box->fileMode(), QFileDialog::AnyFile);
    QVERIFY(box->testOption(QFileDialog::DontConfirmOverwrite));
    // The "caption|pattern" filter becomes Qt's "caption (pattern)" form.
    QCOMPARE(box->nameFilters(), QStringList{"Text File (*.txt)"});
    // The initial folder was given with a final slash, and the box reports it without one.
    QCOMPARE(box->directory().absolutePath(), dir.path());
  }

  // Creating and destroying a box must leave the configuration folder that main points Qt at
  // empty, so building a file dialog writes no settings.
  void fileDialogsKeepNoSettings() {
    TScriptedUserInterface ui;
    TOpenDialog dialog(nullptr, ui);
    TQtUserInterface::NewFileDialog(dialog, nullptr).reset();
    QCOMPARE(
        QDir(ConfigHome)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
  }

  void qtMessageBoxes_data() {
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("message") << QMessageBox::NoIcon;
    QTest::newRow("error") << QMessageBox::Critical;
  }
  // The title comes from the application title set in main, not from the message, and Ok is the
  // only button in either mode.
  void qtMessageBoxes() {
    QFETCH(QMessageBox::Icon, icon);
    auto box = TQtUserInterface::NewMessageBox("File Saved!", icon, nullptr);
    QCOMPARE(box->windowTitle(), QString("Kelvane"));
    QCOMPARE(box->text(), QString("File Saved!"));
    QCOMPARE(box->icon(), icon);
    QCOMPARE(box->standardButtons(),
             QMessageBox::StandardButtons(QMessageBox::Ok));
  }
};

// XDG_CONFIG_HOME is set before TApplication exists, so any settings Qt writes during the run land
// in a temporary folder. configHome stays alive until qExec returns, and fileDialogsKeepNoSettings
// lists that folder.
int main(int argc, char** argv) {
  QTemporaryDir configHome;
  ConfigHome = configHome.path();
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome));
  TApplication app(argc, argv);
  app.SetTitle("Kelvane");
  TDialogRulesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "DialogRulesTest.moc"
