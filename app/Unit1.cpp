#include "app/Unit1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <optional>

#include "app/AppIcon.h"
#include "app/CoreText.h"
#include "app/DataExtent.h"
#include "app/FileDialog.h"
#include "app/UserInterface.h"
#include "app/WorkProgress.h"
#include "platform/FileSystem.h"
#include "progpath/Progpath.h"
#include "sheet/SheetGrid.h"

namespace {

// A name that File > Save would write over: it exists and is no folder.
bool IsExistingFile(const std::string& name) {
  TFileInfo info;
  return TFileSystem::Default().Stat(name, /*followLinks=*/true, info) == 0 &&
         info.Kind != TFileInfo::TKind::Directory;
}

// What the progress window says of work on a file.
QString FileWork(const char* verb, const std::string& fileName) {
  return QString("%1 %2…").arg(verb, QtPath(fileName));
}

}  // namespace

// Long work on the grid (a load, a save, a clipboard command), with its
// progress shown and the window kept open until it ends.
class TForm1::TGridWork {
 public:
  TGridWork(TForm1& form, const QString& text)
      : FForm(form), FProgress(&form, text) {
    FForm.SG->SetProgress(&FProgress);
    FForm.FWorking = true;
  }
  ~TGridWork() {
    FForm.SG->SetProgress(nullptr);
    FForm.FWorking = false;
  }
  TProgress* Progress() { return &FProgress; }

 private:
  TForm1& FForm;
  TWorkProgress FProgress;
};

TForm1::TForm1(TUserInterface& ui, QWidget* parent)
    : QMainWindow(parent), TComponent(nullptr), FUi(ui) {
  SetName("Form1");
  setObjectName("Form1");
  SetUpWindow();
  CreateMenu();
  OD1 = new TOpenDialog(this, FUi);
  SD1 = new TSaveDialog(this, FUi);
  for (TFileDialog* dialog : std::initializer_list<TFileDialog*>{OD1, SD1}) {
    dialog->SetFilter("Text File|*.txt");
    dialog->SetDefaultExt("txt");
  }
  OD1->SetName("OD1");
  SD1->SetName("SD1");
  Progpath = new TProgpath(this);
  Progpath->SetName("Progpath");
  SetUpGrid();
  FormCreate(this);
}

TForm1::~TForm1() = default;

void TForm1::SetUpWindow() {
  setWindowTitle("Kelvane");
  setWindowIcon(KelvaneIcon());
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  // The font's own name; the system puts its nearest sans-serif in its place.
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);
  resize(870, 640);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TForm1::CreateMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  File1 = MainMenu1->addMenu("     &File     ");
  File1->setObjectName("File1");
  Open1 = AddItem(File1, "Open1", "&Open", &TForm1::Open1Click);
  Save1 = AddItem(File1, "Save1", "&Save", &TForm1::Save1Click);
  SaveAs1 = AddItem(File1, "SaveAs1", "Save &As", &TForm1::SaveAs1Click);
  Exit1 = AddItem(File1, "Exit1", "&Exit", &TForm1::Exit1Click);
  Options1 = MainMenu1->addMenu("    &Options    ");
  Options1->setObjectName("Options1");
  Column1Fixed1 = AddItem(Options1, "Column1Fixed1", "&Column 1 Fixed",
                          &TForm1::Column1Fixed1Click);
  Row1Fixed1 =
      AddItem(Options1, "Row1Fixed1", "&Row 1 Fixed", &TForm1::Row1Fixed1Click);
  AutoSelectText1 = AddItem(Options1, "AutoSelectText1", "Auto Select Text",
                            &TForm1::AutoSelectText1Click);
  for (QAction* item : {Column1Fixed1, Row1Fixed1, AutoSelectText1}) {
    item->setCheckable(true);
    item->setChecked(true);
  }
}

QAction* TForm1::AddItem(QMenu* menu, const char* name, const char* caption,
                         void (TForm1::*handler)(QObject*)) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(name);
  connect(item, &QAction::triggered, this, [this, item, handler](bool checked) {
    // Qt flips a checkable item's mark before it reports the click; only
    // the handlers may change a mark, so the flip is taken back first.
    if (item->isCheckable()) item->setChecked(!checked);
    (this->*handler)(item);
  });
  return item;
}

void TForm1::SetUpGrid() {
  SG = new TSheetGrid(this);
  SG->setObjectName("SG");
  SG->SetLongWorkRunner(this);
  setCentralWidget(SG);
  SG->SetColCount(500);
  SG->SetRowCount(500);
  SG->SetFixedCols(1);
  SG->SetFixedRows(1);
  SG->SetDefaultRowHeight(18);
  SG->SetEditMultiline(true);
  SG->SetSelectEditText(true);
  SG->setFocus();
}

void TForm1::FormCreate(QObject* /*Sender*/) {
  Progpath->Refresh();
  OD1->SetInitialDir(Progpath->Curr());
  SD1->SetInitialDir(Progpath->Curr());
}

void TForm1::Open1Click(QObject* /*Sender*/) {
  // All or nothing: whatever fails, at whichever step, the grid, the check
  // marks and the name that File > Save writes to are put back as they were.
  const std::string previousName = OD1->FileName();
  const bool columnMark = Column1Fixed1->isChecked();
  const bool rowMark = Row1Fixed1->isChecked();
  std::optional<TGridSnapshot> before;
  try {
    StreamErrorOnOutOfMemory([&] {
      before.emplace(*SG);
      OpenSteps(*before);
    });
  } catch (...) {
    // File > Save must not write the old grid over a file that exists but
    // could not be opened.
    if (IsExistingFile(OD1->FileName())) OD1->SetFileName(previousName);
    Column1Fixed1->setChecked(columnMark);
    Row1Fixed1->setChecked(rowMark);
    if (before) before->Restore();
    throw;
  }
}

void TForm1::OpenSteps(TGridSnapshot& before) {
  if (OD1->Execute()) {
    OpenStepEnded(TOpenObserver::TStep::Chosen);
    // Read the file before touching the grid: a name that cannot be read
    // costs nothing to put back.
    TTextBuffer text;
    {
      TGridWork work(*this, FileWork("Opening", OD1->FileName()));
      text = SG->ReadFileText(OD1->FileName(), work.Progress());
    }
    // The load empties the grid: its cells are kept aside until the Open
    // has succeeded. Through 20 x 20 so that the current cell lands near the
    // top-left.
    before.TakeCells();
    SG->SetColCount(20);
    SG->SetRowCount(20);
    SG->SetColCount(800);
    SG->SetRowCount(800);
    {
      TGridWork work(*this, FileWork("Opening", OD1->FileName()));
      SG->LoadCellsFromText(std::move(text));
    }
    OpenStepEnded(TOpenObserver::TStep::Loaded);
    auto warn = [this](const std::string& warning) {
      FUi.ShowMessage(warning);
    };
    CutColumnsToData(*SG, warn);
    CutRowsToData(*SG, warn);
    OpenStepEnded(TOpenObserver::TStep::Scanned);
  }
  // Outside the if on purpose: a cancelled Open fixes the headings and fits
  // the columns of the grid as it stands, as a completed one does.
  FixFirstColumnAndRow();
  {
    TGridWork work(*this, FileWork("Fitting the columns of", OD1->FileName()));
    SG->FitColumnWidths();
  }
  OpenStepEnded(TOpenObserver::TStep::Fitted);
}

void TForm1::OpenStepEnded(TOpenObserver::TStep step) {
  if (FOpenObserver) FOpenObserver->OpenStepEnded(step);
}

void TForm1::FixFirstColumnAndRow() {
  bool cols = SG->ColCount() >= 2;
  Column1Fixed1->setChecked(cols);
  SG->SetFixedCols(cols ? 1 : 0);
  bool rows = SG->RowCount() >= 2;
  Row1Fixed1->setChecked(rows);
  SG->SetFixedRows(rows ? 1 : 0);
}

void TForm1::Save1Click(QObject* /*Sender*/) { SaveTo(OD1->FileName()); }

void TForm1::SaveAs1Click(QObject* /*Sender*/) {
  if (SD1->Execute()) SaveTo(SD1->FileName());
}

void TForm1::SaveTo(const std::string& fileName) {
  // Whatever goes wrong, the user is told only that the save failed.
  try {
    {
      TGridWork work(*this, FileWork("Saving", fileName));
      SG->SaveCellsToFile(fileName);
    }
    FUi.ShowMessage("File Saved!");
  } catch (...) {
    FUi.ShowMessage("Error Saving File!");
  }
}

void TForm1::RunLongWork(const QString& text,
                         const std::function<void()>& work) {
  TGridWork gridWork(*this, text);
  work();
}

void TForm1::Exit1Click(QObject* /*Sender*/) { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
  // A load, a save or a clipboard command runs to its end: closing in the
  // middle would leave a half-changed grid or ask Qt to tear down what is
  // still being used.
  if (FWorking)
    event->ignore();
  else
    QMainWindow::closeEvent(event);
}

void TForm1::Column1Fixed1Click(QObject* /*Sender*/) {
  SwitchFixedHeading(Column1Fixed1, SG->ColCount(), &TCellGrid::SetFixedCols);
}

void TForm1::Row1Fixed1Click(QObject* /*Sender*/) {
  SwitchFixedHeading(Row1Fixed1, SG->RowCount(), &TCellGrid::SetFixedRows);
}

void TForm1::SwitchFixedHeading(QAction* item, int32_t count,
                                void (TCellGrid::*setFixed)(int32_t)) {
  // Off always; on only where a cell outside the heading would remain.
  if (item->isChecked()) {
    item->setChecked(false);
    (SG->*setFixed)(0);
  } else if (count > 1) {
    item->setChecked(true);
    (SG->*setFixed)(1);
  }
}

void TForm1::AutoSelectText1Click(QObject* /*Sender*/) {
  bool value = !AutoSelectText1->isChecked();
  AutoSelectText1->setChecked(value);
  SG->SetSelectEditText(value);
}
