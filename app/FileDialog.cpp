#include "app/FileDialog.h"

#include "app/UserInterface.h"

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
  auto slash = path.find_last_of('/');
  auto name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A name that ends in '/' is a folder; leave it for the file system to
  // refuse.
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + "." + ext;
}

std::string DialogFolder(const std::string& folder) {
  if (folder.size() > 1 && folder.back() == '/')
    return folder.substr(0, folder.size() - 1);
  return folder;
}
