#pragma once
// A user interface whose dialogs answer from a script and whose boxes are
// recorded instead of shown.

#include <deque>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/FileDialog.h"
#include "app/UserInterface.h"

class TScriptedUserInterface : public TUserInterface {
 public:
  // How a dialog was shown.
  struct TShown {
    TFileDialogKind Kind;
    std::string InitialDir;
    std::string FileName;
  };

  // Answers for the coming dialogs, in turn; nothing stands for Cancel. A
  // dialog with no answer left is cancelled.
  std::deque<std::optional<std::string>> Answers;
  std::vector<TShown> Dialogs;
  std::vector<std::string> Messages;
  std::vector<std::string> Errors;
  // The program's own boxes fail to show, as with no memory left for them.
  bool MessagesRaise = false;

  std::optional<std::string> ExecuteOpen(const TFileDialog& dialog) override {
    return Answer(dialog);
  }
  std::optional<std::string> ExecuteSave(const TFileDialog& dialog) override {
    return Answer(dialog);
  }
  void ShowMessage(const std::string& text) override {
    if (MessagesRaise) throw std::bad_alloc();
    Messages.push_back(text);
  }
  void ShowError(const std::string& text) override { Errors.push_back(text); }

 private:
  std::optional<std::string> Answer(const TFileDialog& dialog) {
    Dialogs.push_back({dialog.Kind(), dialog.InitialDir(), dialog.FileName()});
    if (Answers.empty()) return std::nullopt;
    auto answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};
