/*
 * Shows the core's file dialogs and messages with Qt. Each box is built by NewFileDialog or
 * NewMessageBox, run modally with exec over the active window, and freed on return. Open and save
 * share Execute, which turns the first selected file into a core path, or returns nothing on
 * cancel.
 */
#include "app/QtUserInterface.h"

#include <QApplication>

#include "app/CoreText.h"
#include "app/FileDialog.h"

std::optional<std::string> TQtUserInterface::ExecuteOpen(
    const TFileDialog& dialog) {
  return Execute(dialog);
}

std::optional<std::string> TQtUserInterface::ExecuteSave(
    const TFileDialog& dialog) {
  return Execute(dialog);
}

std::optional<std::string> TQtUserInterface::Execute(
    const TFileDialog& dialog) {
  auto box = NewFileDialog(dialog, QApplication::activeWindow());
  // A dialog that is accepted but has no selected file counts as cancelled.
  if (box->exec() != QDialog::Accepted || box->selectedFiles().isEmpty())
    return std::nullopt;
  return CorePath(box->selectedFiles().constFirst());
}

void TQtUserInterface::ShowMessage(const std::string& text) {
  NewMessageBox(text, QMessageBox::NoIcon, QApplication::activeWindow())
      ->exec();
}

void TQtUserInterface::ShowError(const std::string& text) {
  NewMessageBox(text, QMessageBox::Critical, QApplication::activeWindow())
      ->exec();
}

std::unique_ptr<QFileDialog> TQtUserInterface::NewFileDialog(
    const TFileDialog& dialog, QWidget* parent) {
  auto box = std::make_unique<QFileDialog>(parent);
  bool save = dialog.Kind() == TFileDialogKind::Save;
  box->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Any name is accepted, existing or not; the command finds out the rest.
  box->setFileMode(QFileDialog::AnyFile);
  // No overwrite question is asked, so the save dialog returns an existing name at once.
  box->setOption(QFileDialog::DontConfirmOverwrite);
  box->setNameFilter(NameFilter(dialog.Filter()));
  // The default extension is added by TFileDialog, the same for every dialog.
  if (!dialog.InitialDir().empty())
    box->setDirectory(QtPath(dialog.InitialDir()));
  if (!dialog.FileName().empty()) box->selectFile(QtPath(dialog.FileName()));
  return box;
}

std::unique_ptr<QMessageBox> TQtUserInterface::NewMessageBox(
    const std::string& text, QMessageBox::Icon icon, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(
      icon, QGuiApplication::applicationDisplayName(), QtText(text),
      QMessageBox::Ok, parent);
  // Plain text, so markup-like characters in a message or file name show as typed.
  box->setTextFormat(Qt::PlainText);
  return box;
}

QString TQtUserInterface::NameFilter(const std::string& filter) {
  auto bar = filter.find('|');
  // A filter without a bar is passed as it stands, e.g. "*.txt" stays "*.txt".
  if (bar == std::string::npos) return QtText(filter);
  return QtText(filter.substr(0, bar)) + " (" + QtText(filter.substr(bar + 1)) +
         ")";
}
