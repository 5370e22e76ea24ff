#pragma once
// Shows how far a long load or save has come: the busy cursor at once, and a
// small window with the file's name once the work has taken half a second.
// While the work runs the windows are repainted when uncovered, but no input
// is taken; what the user types meanwhile waits until the work is done.

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "app/BusyCursor.h"
#include "grid/Progress.h"

class QProgressDialog;
class QWidget;

class TWorkProgress : public TProgress {
 public:
  TWorkProgress(QWidget* parent, const QString& text);
  ~TWorkProgress() override;
  TWorkProgress(const TWorkProgress&) = delete;
  TWorkProgress& operator=(const TWorkProgress&) = delete;

  void Progress(uint64_t done, uint64_t total) override;

 private:
  QWidget* FParent;
  QString FText;
  QElapsedTimer FTimer;
  TBusyCursor FBusy;
  std::unique_ptr<QProgressDialog> FDialog;
};
