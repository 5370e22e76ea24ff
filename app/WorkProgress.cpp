/*
 * Reports a load's or save's progress: the busy cursor is held from construction, a progress
 * window with no cancel button appears once half a second has passed, and each report runs a
 * paint-only pass of the event loop.
 */
#include "app/WorkProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
constexpr int ShowAfterMs = 500;
constexpr int Steps = 1000;
}  // namespace

TWorkProgress::TWorkProgress(QWidget* parent, const QString& text)
    : FParent(parent), FText(text) {
  FTimer.start();
}

TWorkProgress::~TWorkProgress() = default;

void TWorkProgress::Progress(uint64_t done, uint64_t total) {
  if (!FDialog && FTimer.elapsed() >= ShowAfterMs) {
    FDialog =
        std::make_unique<QProgressDialog>(FText, QString(), 0, Steps, FParent);
    FDialog->setWindowTitle(QCoreApplication::applicationName());
    FDialog->setMinimumDuration(0);
    FDialog->setAutoClose(false);
    FDialog->setAutoReset(false);
    FDialog->show();
  }
  if (FDialog && total > 0)
    FDialog->setValue(static_cast<int>(done * Steps / total));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
