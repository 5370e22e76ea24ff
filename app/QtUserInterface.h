#pragma once
// The user interface of the running program: Qt's file dialogs and message
// boxes, modal over the active window, captioned with the application title.

#include <QFileDialog>
#include <QMessageBox>
#include <memory>

#include "app/UserInterface.h"

class TQtUserInterface : public TUserInterface {
 public:
  std::optional<std::string> ExecuteOpen(const TFileDialog& dialog) override;
  std::optional<std::string> ExecuteSave(const TFileDialog& dialog) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;

  // The boxes and dialogs as they are shown, built apart so that they can be
  // inspected without showing them.
  static std::unique_ptr<QFileDialog> NewFileDialog(const TFileDialog& dialog,
                                                    QWidget* parent);
  static std::unique_ptr<QMessageBox> NewMessageBox(const std::string& text,
                                                    QMessageBox::Icon icon,
                                                    QWidget* parent);
  // "Text File|*.txt" as Qt writes a name filter: "Text File (*.txt)".
  static QString NameFilter(const std::string& filter);

 private:
  std::optional<std::string> Execute(const TFileDialog& dialog);
};
