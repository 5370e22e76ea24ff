#pragma once
// The application object: runs the message loop, carries the program's
// title, owns the main window, and is the one place where an error that no
// command caught is shown to the user before the program goes on.

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>

class TUserInterface;

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Names the program's button on the task bar and captions every box.
  std::string Title() const;
  void SetTitle(const std::string& title);

  // Where errors are shown; not owned, must outlive the application's use.
  void SetUserInterface(TUserInterface* ui) { FUi = ui; }

  // Creates the main window, which the application owns from then on.
  template <class TForm, class... TArgs>
  TForm* CreateForm(TArgs&&... args) {
    auto form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
    TForm* result = form.get();
    FMainForm = std::move(form);
    return result;
  }

  // Shows the text of the exception in flight in the error display.
  void HandleException();

 protected:
  // Qt overrides
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  TUserInterface* FUi = nullptr;
  std::unique_ptr<QWidget> FMainForm;
};

// The text the error display shows: a period is added when the text is not
// empty and its last byte sorts after one.
std::string ErrorDisplayText(const std::string& text);
