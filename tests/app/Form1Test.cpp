// The main window driven through its menu, with scripted dialogs and boxes.
// Menu clicks are delivered through the application's event dispatch, as a
// real click is, so an error that a command lets through reaches the error
// display.

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Application.h"
#include "app/FileDialog.h"
#include "app/Unit1.h"
#include "progpath/Progpath.h"
#include "sheet/SheetGrid.h"
#include "tests/app/Printers.h"
#include "tests/app/ScriptedUserInterface.h"
#include "tests/app/WindowState.h"

namespace {

// columnWarnings expects this text followed directly by a number, one message per number; see
// Numbered.
const std::string ColumnWarning =
    "Warning This File Might Exceed Column Limitations!";
const std::string RowWarning =
    "Warning This File Might Exceed Row Limitations!";

// n fields of "x", tab-separated, as one line.
std::string Fields(int n) {
  // The first field has no tab in front of it, so n fields give n-1 tabs; Fields(3) is
  // "x\tx\tx\r\n".
  std::string line;
  for (int i = 0; i < n; ++i) line += i ? "\tx" : "x";
  return line + "\r\n";
}

// n copies of text joined with nothing between them; n of zero or less gives an empty string.
std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Appends each number from first to last inclusive with no separator, so Numbered("W", 794, 799)
// gives six strings, "W794" to "W799". When first is greater than last the result is empty.
std::vector<std::string> Numbered(const std::string& text, int first,
                                  int last) {
  std::vector<std::string> out;
  for (int n = first; n <= last; ++n) out.push_back(text + std::to_string(n));
  return out;
}

// A clipboard that fails in a way no grid code expects.
class TBrokenClipboard : public TClipboard {
 public:
  // The throw escapes the grid's key handling, and gridErrorReachesTheErrorDisplay checks where it
  // ends up.
  bool Open() override { throw std::runtime_error("Clipboard is broken"); }
  void Close() override {}
  bool Put(TClipboardFormat, const std::string&) override { return false; }
  std::optional<std::string> Get(TClipboardFormat) override {
    return std::nullopt;
  }
};

}  // namespace

// init and cleanup run around every test slot, so each test gets a fresh temporary folder,
// scripted interface and main window.
class TForm1Test : public QObject {
  Q_OBJECT

 private:
  // Declared in the order of their lifetimes; cleanup frees them in the reverse order.
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TScriptedUserInterface> FUi;
  std::unique_ptr<TForm1> FForm;

  TForm1& Form() { return *FForm; }
  TSheetGrid& SG() { return *FForm->SG; }

  // --- helper verbs --------------------------------------------------------
  std::string PathOf(const std::string& name) {
    // Every file a test touches lives in that test's own temporary folder.
    return FDir->filePath(QString::fromStdString(name)).toStdString();
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = PathOf(name);
    QFile file(QString::fromStdString(path));
    // A short write stops the whole run, so a test never goes on with a file it did not fully set
    // up.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
      qFatal("cannot write %s", path.c_str());
    return path;
  }
  static std::string ReadFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // An absent file reads as "<missing>", which saveAsAddsTxtAndReplacesWithoutAsking compares
    // against.
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
  }
  void Click(QAction* item) {
    // The trigger is posted as a queued call and then delivered at once by sendPostedEvents. Click
    // therefore returns only after the action's slots have run, and the test can check the results
    // on the next line.
    QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(item, QEvent::MetaCall);
  }
  void ChooseNext(const std::optional<std::string>& answer) {
    // Answers are consumed in order by the next dialogs; nullopt cancels.
    FUi->Answers.push_back(answer);
  }
  void Open(const std::string& bytes) {
    // Always writes to "in.txt", which is why tests compare OD1's file name against
    // PathOf("in.txt").
    ChooseNext(WriteFile("in.txt", bytes));
    Click(Form().Open1);
  }
  void CancelOpen() {
    ChooseNext(std::nullopt);
    Click(Form().Open1);
  }
  std::string GridText() { return GridTextOf(SG()); }
  std::vector<int32_t> Widths() { return WidthsOf(SG()); }
  TWindowState State() { return WindowStateOf(Form()); }
  // A heading column, and its checked menu mark, must exist exactly when there are at least two
  // columns, and the same holds for rows. A one-column grid therefore has no fixed column and an
  // unchecked mark.
  void ExpectHeadingsFollowCounts() {
    bool cols = SG().ColCount() >= 2, rows = SG().RowCount() >= 2;
    QCOMPARE(SG().FixedCols(), cols ? 1 : 0);
    QCOMPARE(Form().Column1Fixed1->isChecked(), cols);
    QCOMPARE(SG().FixedRows(), rows ? 1 : 0);
    QCOMPARE(Form().Row1Fixed1->isChecked(), rows);
  }

 private slots:
  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FUi = std::make_unique<TScriptedUserInterface>();
    // The scripted interface is registered with the application before the form is built on it.
    static_cast<TApplication*>(qApp)->SetUserInterface(FUi.get());
    FForm = std::make_unique<TForm1>(*FUi);
  }
  void cleanup() {
    // The form goes first, and the application drops its pointer to the interface before that
    // interface is freed.
    FForm.reset();
    static_cast<TApplication*>(qApp)->SetUserInterface(nullptr);
    FUi.reset();
    FDir.reset();
  }

  // --- start-up --------------------------------------------------------------
  void startState() {
    QCOMPARE(Form().windowTitle(), QString("Kelvane"));
    QCOMPARE(Form().size(), QSize(870, 640));
    QCOMPARE(Form().font().family(), QString("MS Sans Serif"));
    QCOMPARE(Form().font().pixelSize(), 11);
    QCOMPARE(Form().windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(Form().centralWidget(), static_cast<QWidget*>(&SG()));
    QCOMPARE(SG().ColCount(), 500);
    QCOMPARE(SG().RowCount(), 500);
    QCOMPARE(SG().FixedCols(), 1);
    QCOMPARE(SG().FixedRows(), 1);
    QCOMPARE(SG().DefaultColWidth(), 64);
    QCOMPARE(SG().DefaultRowHeight(), 18);
    QVERIFY(SG().EditMultiline());
    QVERIFY(SG().SelectEditText());
    // The current cell starts at (1, 1), the first cell past both headings.
    QCOMPARE(SG().Current(), (TGridCoord{1, 1}));
    for (QAction* mark :
         {Form().Column1Fixed1, Form().Row1Fixed1, Form().AutoSelectText1})
      QVERIFY(mark->isChecked());
    QCOMPARE(Form().OD1->FileName(), std::string());
  }

  void menuCaptions() {
    // Captions as shown, with anything but a plain item marked.
    auto captions = [](QWidget* menu) {
      QStringList out;
      for (QAction* item : menu->actions())
        out << (item->isSeparator()          ? "<separator>"
                : item->shortcut().isEmpty() ? item->text()
                                             : item->text() + "<shortcut>");
      return out;
    };
    QCOMPARE(captions(Form().MainMenu1),
             (QStringList{"     &File     ", "    &Options    "}));
    QCOMPARE(captions(Form().File1),
             (QStringList{"&Open", "&Save", "Save &As", "&Exit"}));
    QCOMPARE(
        captions(Form().Options1),
        (QStringList{"&Column 1 Fixed", "&Row 1 Fixed", "Auto Select Text"}));
    QCOMPARE(Form().findChild<QAction*>("SaveAs1"), Form().SaveAs1);
  }

  void dialogsStartInTheProgramsFolder() {
    std::string folder = QCoreApplication::applicationDirPath().toStdString();
    // Curr ends with a slash, while the InitialDir each dialog receives does not.
    QCOMPARE(Form().Progpath->Curr(), folder + "/");
    CancelOpen();
    Click(Form().SaveAs1);
    QCOMPARE(FUi->Dialogs.size(), size_t(2));
    QCOMPARE(FUi->Dialogs[0].Kind, TFileDialogKind::Open);
    QCOMPARE(FUi->Dialogs[0].InitialDir, folder);
    QCOMPARE(FUi->Dialogs[1].Kind, TFileDialogKind::Save);
    QCOMPARE(FUi->Dialogs[1].InitialDir, folder);
    QCOMPARE(Form().OD1->Filter(), std::string("Text File|*.txt"));
    QCOMPARE(Form().SD1->DefaultExt(), std::string("txt"));
  }

  // --- Open ------------------------------------------------------------------
  void open_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty file") << std::string() << 1 << 1;
    QTest::newRow("one line a b c") << std::string("a\tb\tc") << 3 << 1;
    QTest::newRow("ten lines of five fields")
        << Repeat("a\tb\tc\td\te\r\n", 10) << 5 << 10;
    QTest::newRow("five blank columns do not cut")
        << std::string("a\t\t\t\t\t\tb\r\n") << 7 << 1;
    // a, then six blank fields, then b: the six-field run cuts b off, leaving one column.
    QTest::newRow("six blank columns cut")
        << std::string("a\t\t\t\t\t\t\tb\r\n") << 1 << 1;
    QTest::newRow("a single space is data")
        << std::string("a\t\t\t \t\t\t\tb\r\n") << 8 << 1;
    QTest::newRow("a byte below 0x20 is blank")
        << std::string("a\t\t\t\x1f\t\t\t\tb\r\n") << 1 << 1;
    QTest::newRow("six empty fields first in both lines")
        << std::string("\t\t\t\t\t\tx\r\n\t\t\t\t\t\ty\r\n") << 1 << 1;
    QTest::newRow("second column keeps rows") << Repeat("\tx\r\n", 3) << 2 << 3;
    QTest::newRow("third column keeps no rows")
        << "a\r\n" + Repeat("\t\tz\r\n", 6) + "b\r\n"
        << 3 << 1;
  }
  void open() {
    QFETCH(std::string, text);
    QFETCH(int, cols);
    QFETCH(int, rows);
    Open(text);
    QCOMPARE(SG().ColCount(), cols);
    QCOMPARE(SG().RowCount(), rows);
    ExpectHeadingsFollowCounts();
    QCOMPARE(Form().OD1->FileName(), PathOf("in.txt"));
    // Neither a message nor an error is shown for any of these rows.
    QCOMPARE(FUi->Messages, std::vector<std::string>());
    QCOMPARE(FUi->Errors, std::vector<std::string>());
  }

  void openFitsColumnsToTheirText() {
    Open("a\t\twide text\r\nb\t\tc\r\n");
    QCOMPARE(SG().ColCount(), 3);
    // Column 1 holds no text in either line, so it is fitted to width 0.
    QCOMPARE(SG().ColWidths(1), 0);  // no text, no room
    QVERIFY(SG().ColWidths(2) > SG().ColWidths(0));
  }

  void openOffersTheLastName() {
    Open("a");
    CancelOpen();
    QCOMPARE(FUi->Dialogs.size(), size_t(2));
    // The first dialog starts with no name, and the second is offered the file opened before.
    QCOMPARE(FUi->Dialogs[0].FileName, std::string());
    QCOMPARE(FUi->Dialogs[1].FileName, PathOf("in.txt"));
  }

  // The column count always equals the number of fields. Warnings appear only for 791 to 798
  // fields, numbered from fields+1 up to 799; 791 fields give the eight numbers 792 to 799, and
  // 798 gives just 799.
  void columnWarnings_data() {
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("firstWarned");  // 0: no warning
    QTest::newRow("790") << 790 << 790 << 0;
    QTest::newRow("791") << 791 << 791 << 792;
    QTest::newRow("793") << 793 << 793 << 794;
    QTest::newRow("798") << 798 << 798 << 799;
    QTest::newRow("799") << 799 << 799 << 0;
    QTest::newRow("800") << 800 << 800 << 0;
    QTest::newRow("805") << 805 << 805 << 0;
  }
  void columnWarnings() {
    QFETCH(int, fields);
    QFETCH(int, cols);
    QFETCH(int, firstWarned);
    Open(Fields(fields));
    QCOMPARE(SG().ColCount(), cols);
    QCOMPARE(FUi->Messages, firstWarned
                                ? Numbered(ColumnWarning, firstWarned, 799)
                                : std::vector<std::string>());
  }

  void rowWarningsFollowColumnWarnings() {
    // 793 fields on the first line plus 794 more lines make 795 rows.
    Open(Fields(793) + Repeat("x\r\n", 794));
    QCOMPARE(SG().ColCount(), 793);
    QCOMPARE(SG().RowCount(), 795);
    // All column warnings come first (794 to 799), then the row warnings from rows+1, that is 796
    // to 799.
    auto expected = Numbered(ColumnWarning, 794, 799);
    for (auto& warning : Numbered(RowWarning, 796, 799))
      expected.push_back(warning);
    QCOMPARE(FUi->Messages, expected);
  }

  void cancelledOpenAtStart() {
    CancelOpen();
    QCOMPARE(SG().ColCount(), 500);
    QCOMPARE(SG().RowCount(), 500);
    ExpectHeadingsFollowCounts();
    // After a cancelled open, all 500 start columns are refitted to their empty text, so each is 0
    // wide.
    QCOMPARE(Widths(), std::vector<int32_t>(500, 0));
  }

  void cancelledOpenRefixesAndRefits() {
    Open("a\tb\tc\r\nd\te\tf\r\n");
    auto fitted = Widths();
    // Both headings are unfixed and one width is changed, so the cancelled open below has
    // something to restore.
    Click(Form().Column1Fixed1);
    Click(Form().Row1Fixed1);
    SG().SetColWidths(1, 300);
    CancelOpen();
    ExpectHeadingsFollowCounts();
    QCOMPARE(SG().FixedCols(), 1);
    QCOMPARE(Widths(), fitted);
    // Cancelling leaves the text alone. The grid's text ends every field, the last one included,
    // with a tab.
    QCOMPARE(GridText(), std::string("a\tb\tc\t\r\nd\te\tf\t\r\n"));
    QCOMPARE(Form().OD1->FileName(), PathOf("in.txt"));
  }

  void failedOpenLeavesTheGrid_data() {
    QTest::addColumn<std::string>("name");
    QTest::newRow("missing file") << std::string("missing.txt");
    QTest::newRow("a folder") << std::string("folder.txt");
  }
  void failedOpenLeavesTheGrid() {
    QFETCH(std::string, name);
    // The folder gives the "a folder" row a path that exists but cannot be opened as a file.
    QVERIFY(QDir(FDir->path()).mkdir("folder.txt"));
    Open("a\tb\tc\r\nd\te\tf\r\n");
    Click(Form().Column1Fixed1);
    SG().SetCells(2, 1, "edited");
    SG().SetColWidths(2, 123);
    SG().MoveCurrent(2, 1);
    auto before = State();

    ChooseNext(PathOf(name));
    Click(Form().Open1);

    // The error names the path and ends with a period.
    QCOMPARE(FUi->Errors, std::vector<std::string>{"Cannot open file " +
                                                   PathOf(name) + "."});
    // The headings, edited text, width and current cell all match the snapshot taken before the
    // failed open.
    QVERIFY(State() == before);
    // The failed name is still remembered as the open dialog's file name.
    QCOMPARE(Form().OD1->FileName(), PathOf(name));
    QCOMPARE(FUi->Messages, std::vector<std::string>());
  }

  // --- Save, Save As, Exit ---------------------------------------------------
  void saveBeforeAnyOpenFails() {
    // The current folder is the test folder, so any file written under an empty or relative name
    // would show up in the check below.
    QDir::setCurrent(FDir->path());
    Click(Form().Save1);
    // Reported as a message, not as an error.
    QCOMPARE(FUi->Messages, std::vector<std::string>{"Error Saving File!"});
    QCOMPARE(FUi->Errors, std::vector<std::string>());
    QCOMPARE(
        QDir(FDir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
  }

  void saveWritesTheOpenedFile() {
    Open("a\tb\tc\r\nd\te\tf\r\n");
    SG().SetCells(0, 1, "new");
    Click(Form().Save1);
    QCOMPARE(FUi->Messages, std::vector<std::string>{"File Saved!"});
    // A save writes a tab after every field, the last one included, and ends each line with CRLF.
    QCOMPARE(ReadFile(PathOf("in.txt")),
             std::string("a\tb\tc\t\r\nnew\te\tf\t\r\n"));
  }

  void saveAsThenSaveGoesToTheOpenedFile() {
    Open("a\tb\r\nc\td\r\n");
    ChooseNext(PathOf("copy.txt"));
    Click(Form().SaveAs1);
    SG().SetCells(1, 1, "x");
    Click(Form().Save1);
    // Save after Save As still goes to the opened file, while the save dialog keeps the copy's
    // name.
    QCOMPARE(FUi->Messages,
             (std::vector<std::string>{"File Saved!", "File Saved!"}));
    QCOMPARE(ReadFile(PathOf("copy.txt")), std::string("a\tb\t\r\nc\td\t\r\n"));
    QCOMPARE(ReadFile(PathOf("in.txt")), std::string("a\tb\t\r\nc\tx\t\r\n"));
    QCOMPARE(Form().OD1->FileName(), PathOf("in.txt"));
    QCOMPARE(Form().SD1->FileName(), PathOf("copy.txt"));
  }

  // Only one answer is queued, so an overwrite question would find no answer. "out" is stored as
  // "out.txt", and the old contents of that file are replaced.
  void saveAsAddsTxtAndReplacesWithoutAsking() {
    Open("a\tb\r\nc\td\r\n");
    WriteFile("out.txt", "old contents");
    ChooseNext(PathOf("out"));
    Click(Form().SaveAs1);
    QCOMPARE(ReadFile(PathOf("out.txt")), std::string("a\tb\t\r\nc\td\t\r\n"));
    QCOMPARE(ReadFile(PathOf("out")), std::string("<missing>"));
    QCOMPARE(Form().SD1->FileName(), PathOf("out.txt"));
  }

  void saveAsCancelledDoesNothing() {
    Open("a\tb\r\n");
    ChooseNext(std::nullopt);
    Click(Form().SaveAs1);
    QCOMPARE(FUi->Messages, std::vector<std::string>());
    // A cancelled Save As leaves the save dialog's name empty.
    QCOMPARE(Form().SD1->FileName(), std::string());
  }

  void saveFailureShowsItsOwnMessage() {
    Open("a\tb\r\n");
    ChooseNext(PathOf("no/such/folder.txt"));
    Click(Form().SaveAs1);
    // A failed save shows the same message as saveBeforeAnyOpenFails and records no error.
    QCOMPARE(FUi->Messages, std::vector<std::string>{"Error Saving File!"});
    QCOMPARE(FUi->Errors, std::vector<std::string>());
  }

  void closingWaitsForALongOpenOrSaveToEnd() {
    // Long enough to report progress, which lets pending events (here a
    // close asked for meanwhile) be handled while the work runs.
    Form().show();
    // This close is queued, so it fires during the 200000-line open below; the window must still
    // be visible when the open ends.
    QTimer::singleShot(0, &Form(), [this] { Form().close(); });
    Open(Repeat("1\t2\r\n", 200000));
    QVERIFY(Form().isVisible());
    QCOMPARE(SG().RowCount(), 200000);
    // A second queued close fires during the save and must also wait.
    QTimer::singleShot(0, &Form(), [this] { Form().close(); });
    Click(Form().Save1);
    QVERIFY(Form().isVisible());
    QCOMPARE(FUi->Messages, std::vector<std::string>{"File Saved!"});
    // With no work running, the close takes effect at once.
    Form().close();
    QVERIFY(!Form().isVisible());
  }

  void clipboardKeysShowTheirWorkAndKeepTheWindowOpen_data() {
    QTest::addColumn<QKeyCombination>("key");
    // Row 7 lies inside both the loaded lines and the pasted ones, so the cell shows each key's
    // effect.
    QTest::addColumn<std::string>("cellAfter");  // (1, 7)
    QTest::newRow("copy") << (Qt::ControlModifier | Qt::Key_Insert)
                          << std::string("2");
    QTest::newRow("paste") << (Qt::ShiftModifier | Qt::Key_Insert)
                           << std::string("p");
    QTest::newRow("cut") << (Qt::ShiftModifier | Qt::Key_Delete)
                         << std::string();
  }
  void clipboardKeysShowTheirWorkAndKeepTheWindowOpen() {
    // A close asked for while the work runs waits; the busy cursor shows
    // from the start and goes with the work.
    QFETCH(QKeyCombination, key);
    Form().show();
    Open(Repeat("1\t2\r\n", 200000));
    QGuiApplication::clipboard()->setText(
        QString(Repeat("p\r\n", 200000).c_str()));
    // Ctrl+Home followed by Ctrl+Shift+End selects the whole grid, so the key works on all 200000
    // rows.
    QTest::keyClick(&SG(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&SG(), Qt::Key_End,
                    Qt::ShiftModifier | Qt::ControlModifier);
    std::optional<Qt::CursorShape> cursor;
    // Captures by reference, so the cursor shape seen while the work runs is recorded for the
    // checks after keyClick.
    QTimer::singleShot(0, &Form(), [&] {
      if (const QCursor* busy = QApplication::overrideCursor())
        cursor = busy->shape();
      Form().close();
    });
    QTest::keyClick(&SG(), key.key(), key.keyboardModifiers());
    QVERIFY(Form().isVisible());
    // The busy cursor was already set when the queued close fired.
    QCOMPARE(cursor, std::optional(Qt::WaitCursor));
    // No override cursor is left once the key's work ends.
    QVERIFY(!QApplication::overrideCursor());
    QTEST(SG().Cells(1, 7), "cellAfter");
    QCOMPARE(FUi->Errors, std::vector<std::string>());
    Form().close();
    QVERIFY(!Form().isVisible());
  }

  void exitClosesAtOnce() {
    Form().show();
    SG().SetCells(1, 1, "unsaved");
    Click(Form().Exit1);
    // Exit closes with no question, even though a cell was edited and not saved.
    QVERIFY(!Form().isVisible());
    QCOMPARE(FUi->Messages, std::vector<std::string>());
  }

  // --- Options
  // -----------------------------------------------------------------
  void fixedColumnAndRowClicks_data() {
    QTest::addColumn<bool>("column");
    QTest::addColumn<std::string>("file");  // empty: the grid as at start
    QTest::addColumn<bool>("firstMark");    // after the first click
    QTest::addColumn<bool>("secondMark");   // after the second
    QTest::newRow("column at start") << true << std::string() << false << true;
    QTest::newRow("row at start") << false << std::string() << false << true;
    QTest::newRow("single column")
        << true << std::string("a\r\nb\r\nc\r\n") << false << false;
    QTest::newRow("single row")
        << false << std::string("a\tb\tc") << false << false;
  }
  void fixedColumnAndRowClicks() {
    QFETCH(bool, column);
    QFETCH(std::string, file);
    QFETCH(bool, firstMark);
    QFETCH(bool, secondMark);
    if (!file.empty()) Open(file);
    QAction* item = column ? Form().Column1Fixed1 : Form().Row1Fixed1;
    auto fixed = [&] { return column ? SG().FixedCols() : SG().FixedRows(); };
    for (bool mark : {firstMark, secondMark}) {
      Click(item);
      QCOMPARE(item->isChecked(), mark);
      QCOMPARE(fixed(), mark ? 1 : 0);
    }
    QCOMPARE(FUi->Errors, std::vector<std::string>());
  }

  void fixedClickMovesToTheFirstFreeCell() {
    // Clicking Row1Fixed1 unfixes the heading row, and the current cell moves to (1, 0), the first
    // cell that is not a heading.
    SG().MoveCurrent(5, 7);
    Click(Form().Row1Fixed1);
    QCOMPARE(SG().Current(), (TGridCoord{1, 0}));
  }

  void autoSelectTextTwice() {
    Click(Form().AutoSelectText1);
    QVERIFY(!Form().AutoSelectText1->isChecked());
    QVERIFY(!SG().SelectEditText());
    // Toggling the headings must not turn text selection back on.
    Click(Form().Column1Fixed1);
    Click(Form().Row1Fixed1);
    QVERIFY(!SG().SelectEditText());
    Click(Form().AutoSelectText1);
    QVERIFY(Form().AutoSelectText1->isChecked());
    QVERIFY(SG().SelectEditText());
  }

  // --- errors from the grid's own event handling
  // -------------------------------
  void gridErrorReachesTheErrorDisplay() {
    TBrokenClipboard broken;
    // The broken clipboard is installed only for the copy key below.
    SG().SetClipboard(&broken);
    SG().MoveCurrent(2, 2);
    QTest::keyClick(&SG(), Qt::Key_Insert, Qt::ControlModifier);
    SG().SetClipboard(nullptr);
    // The exception's text reaches the error display with a period added.
    QCOMPARE(FUi->Errors, std::vector<std::string>{"Clipboard is broken."});
    // The program goes on: the grid still takes keys.
    QTest::keyClick(&SG(), Qt::Key_Down);
    // Down from (2, 2) moves to (2, 3).
    QCOMPARE(SG().Current(), (TGridCoord{2, 3}));
  }
};

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  app.SetTitle("Kelvane");
  // Tests close the main window on purpose, and this keeps that from quitting the application
  // while later tests still need it.
  app.setQuitOnLastWindowClosed(false);
  TForm1Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "Form1Test.moc"
