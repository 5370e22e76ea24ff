#pragma once
// What the program asks of the person in front of it: file names and the
// acknowledgement of a message or an error. The program shows Qt's dialogs
// and boxes (TQtUserInterface); tests script the answers.

#include <optional>
#include <string>

class TFileDialog;

class TUserInterface {
 public:
  virtual ~TUserInterface() = default;
  // Show a modal file dialog set up as "dialog" says; the name the user
  // confirmed, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> ExecuteOpen(const TFileDialog& dialog) = 0;
  virtual std::optional<std::string> ExecuteSave(const TFileDialog& dialog) = 0;
  // The program's own message: application title as caption, no icon, one
  // OK button. Returns when the user has dismissed it.
  virtual void ShowMessage(const std::string& text) = 0;
  // An error that no command caught, its text already final (see
  // ErrorDisplayText): the same box with the stop icon.
  virtual void ShowError(const std::string& text) = 0;
};
