#include "app/FileDialog.h"

#include "app/UserInterface.h"
#include "platform/FilePath.h"

TFileDialog::TFileDialog(TComponent* owner, TUserInterface& ui,
                         TFileDialogKind kind)
    : TComponent(owner), FUi(ui), FKind(kind) {}

bool TFileDialog::Execute() {
  auto chosen = FKind == TFileDialogKind::Open ? FUi.ExecuteOpen(*this)
                                               : FUi.ExecuteSave(*this);
  if (!chosen) return false;
  FFileName = WithDefaultExt(*chosen, FDefaultExt);
  return true;
}

void TFileDialog::SetInitialDir(const std::string& folder) {
  FInitialDir = DialogFolder(folder);
}

std::string WithDefaultExt(const std::string& path, const std::string& ext) {
  if (ext.empty() || path.empty()) return path;
  std::string name = NameOfPath(path);
  // A name that ends in a separator is a folder; leave it for the file
  // system to refuse.
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + "." + ext;
}

std::string DialogFolder(const std::string& folder) {
  // The folder of the folder's own empty name: the root ("/", "C:\") keeps
  // its separator.
  if (!folder.empty() && IsPathSeparator(folder.back()))
    return FolderOfPath(folder);
  return folder;
}
