#pragma once
// The open and save dialogs of the main window: non-visual components that
// keep their settings and the last confirmed name, and ask the user
// interface to show the real dialog.

#include <string>

#include "progpath/Component.h"

class TUserInterface;

enum class TFileDialogKind { Open, Save };

class TFileDialog : public TComponent {
 public:
  // "ui" must outlive the dialog.
  TFileDialog(TComponent* owner, TUserInterface& ui, TFileDialogKind kind);

  // Shows the dialog modally, offering FileName in InitialDir. On confirm,
  // FileName becomes the chosen name (DefaultExt added when it has none) and
  // the result is true; on cancel nothing changes. No check is made that the
  // file or its folder exists, and nothing asks before a file is replaced.
  bool Execute();

  TFileDialogKind Kind() const { return FKind; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value) { FFileName = value; }
  // Stored without a final separator, except for a root ("/", "C:\").
  const std::string& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& folder);
  // One entry, "description|pattern", e.g. "Text File|*.txt".
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& value) { FFilter = value; }
  // Without the dot, e.g. "txt"; empty adds nothing.
  const std::string& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::string& value) { FDefaultExt = value; }

 private:
  TUserInterface& FUi;
  TFileDialogKind FKind;
  std::string FFileName;
  std::string FInitialDir;
  std::string FFilter;
  std::string FDefaultExt;
};

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog(TComponent* owner, TUserInterface& ui)
      : TFileDialog(owner, ui, TFileDialogKind::Open) {}
};

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog(TComponent* owner, TUserInterface& ui)
      : TFileDialog(owner, ui, TFileDialogKind::Save) {}
};

// "path" with "." and "ext" appended when its last component holds no dot.
std::string WithDefaultExt(const std::string& path, const std::string& ext);
// A folder as a dialog keeps it: without its final separator, unless it is a
// root ("/", "C:\").
std::string DialogFolder(const std::string& folder);
