#include "app/Application.h"

#include <signal.h>

#include <QSettings>
#include <exception>

#include "app/CoreText.h"
#include "app/UserInterface.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Past a file size limit a save's write must fail with an error, not end
  // the program with a signal: the old file and the grid are still there.
#ifdef SIGXFSZ
  signal(SIGXFSZ, SIG_IGN);
#endif
  // The program writes nothing but what the user saves. Qt's file dialog
  // keeps its history in the user's settings; point them where no file can
  // be made, so that they are neither read nor written. (On Windows Qt keeps
  // them in the registry, which cannot be pointed elsewhere.)
#ifndef _WIN32
  for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope,
                       "/dev/null/kelvane-keeps-no-settings");
#endif
}

// The main window goes before the application object it belongs to.
TApplication::~TApplication() { FMainForm.reset(); }

std::string TApplication::Title() const {
  return CoreText(applicationDisplayName());
}

void TApplication::SetTitle(const std::string& title) {
  setApplicationDisplayName(QtText(title));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  // Qt itself is not exception safe, so an exception must stop here, on its
  // way out of the one event that raised it; the loop then carries on.
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException();
    return false;
  }
}

void TApplication::HandleException() {
  std::string text;
  try {
    throw;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "Unknown error";
  }
  if (FUi) FUi->ShowError(ErrorDisplayText(text));
}

std::string ErrorDisplayText(const std::string& text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
    return text + ".";
  return text;
}
