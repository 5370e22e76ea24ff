#pragma once
// The main window: the menu, the grid SG, the two file dialogs and the
// program location component, and the commands behind the menu items.

#include <QMainWindow>
#include <string>

#include "progpath/Component.h"
#include "sheet/SheetGrid.h"

class TCellGrid;
class TGridSnapshot;

// Told when each step of File > Open ends, so that a benchmark can time
// them; the window itself keeps no figures.
class TOpenObserver {
 public:
  enum class TStep { Chosen, Loaded, Scanned, Fitted };
  virtual ~TOpenObserver() = default;
  virtual void OpenStepEnded(TStep step) = 0;
};

class QAction;
class QMenu;
class QMenuBar;
class TOpenDialog;
class TProgpath;
class TSaveDialog;
class TUserInterface;

class TForm1 : public QMainWindow, public TComponent, private TLongWorkRunner {
  Q_OBJECT

 public:
  // "ui" shows the dialogs and messages and must outlive the window.
  explicit TForm1(TUserInterface& ui, QWidget* parent = nullptr);
  ~TForm1() override;

  // The window's components, under their names. The window owns them all.
  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* SaveAs1 = nullptr;
  QAction* Exit1 = nullptr;
  TOpenDialog* OD1 = nullptr;
  TSaveDialog* SD1 = nullptr;
  TProgpath* Progpath = nullptr;
  TSheetGrid* SG = nullptr;
  QMenu* Options1 = nullptr;
  QAction* Column1Fixed1 = nullptr;
  QAction* Row1Fixed1 = nullptr;
  QAction* AutoSelectText1 = nullptr;

  void FormCreate(QObject* Sender);
  void Open1Click(QObject* Sender);
  void Save1Click(QObject* Sender);
  void SaveAs1Click(QObject* Sender);
  void Exit1Click(QObject* Sender);
  void Column1Fixed1Click(QObject* Sender);
  void Row1Fixed1Click(QObject* Sender);
  void AutoSelectText1Click(QObject* Sender);

  // Not owned; null for none.
  void SetOpenObserver(TOpenObserver* observer) { FOpenObserver = observer; }

 protected:
  // Qt event handlers
  void closeEvent(QCloseEvent* event) override;

 private:
  class TGridWork;

  void CreateMenu();
  QAction* AddItem(QMenu* menu, const char* name, const char* caption,
                   void (TForm1::*handler)(QObject*));
  void SetUpWindow();
  void SetUpGrid();
  // File > Open's steps; "before" is what a failure puts back.
  void OpenSteps(TGridSnapshot& before);
  void FixFirstColumnAndRow();
  void SwitchFixedHeading(QAction* item, int32_t count,
                          void (TCellGrid::*setFixed)(int32_t));
  void OpenStepEnded(TOpenObserver::TStep step);
  void SaveTo(const std::string& fileName);
  // The grid's clipboard keys: their work shown as a load's or save's is.
  void RunLongWork(const QString& text,
                   const std::function<void()>& work) override;

  TUserInterface& FUi;
  TOpenObserver* FOpenObserver = nullptr;
  bool FWorking = false;  // a load, save or clipboard command is running
};
