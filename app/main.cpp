// Kelvane: a desktop editor for tab-separated text.

#include "app/AppIcon.h"
#include "app/Application.h"
#include "app/Maximize.h"
#include "app/QtUserInterface.h"
#include "app/Unit1.h"

// The arguments are declared for Windows, where Qt's entry point calls
// main with them.
int main(int, char**) {
  // The program reads no command line, Qt's own options included: Qt is
  // handed the program's name alone.
  static char programName[] = "kelvane";
  static char* fixedArgv[] = {programName, nullptr};
  int fixedArgc = 1;

  TQtUserInterface
      ui;  // outlives the application object, which shows errors with it
  TApplication Application(fixedArgc, fixedArgv);
  Application.SetTitle("Kelvane");
  Application.setDesktopFileName("kelvane");
  Application.setWindowIcon(KelvaneIcon());
  Application.SetUserInterface(&ui);

  TForm1* Form1 = Application.CreateForm<TForm1>(ui);
  ShowMaximized(*Form1);
  return Application.exec();
}
