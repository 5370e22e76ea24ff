// kelvane-bench: generates test files and measures the real Open and Save As
// of the main window on them, and then whole-grid copy, paste and cut through
// the grid's keys and the desktop clipboard. Prints one line of JSON per run.
//
//   kelvane-bench gen --rows R --cols C --seed S OUT
//   kelvane-bench open FILE [--save OUT] [--no-clipboard]

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/Unit1.h"
#include "app/UserInterface.h"
#include "bench/DataGenerator.h"
#include "bench/ProcessMemory.h"
#include "sheet/QtClipboard.h"
#include "sheet/SheetGrid.h"

namespace {

// Exit code 2 marks wrong usage; main returns 1 for an exception.
int Usage() {
  std::fprintf(
      stderr,
      "usage: kelvane-bench gen --rows R --cols C --seed S OUT\n"
      "       kelvane-bench open FILE [--save OUT] [--no-clipboard]\n");
  return 2;
}

// Answers the dialogs with the benchmark's files and counts the boxes.
class TBenchUserInterface : public TUserInterface {
 public:
  // Given back as the answers of the open and save dialogs, whatever the dialog asks.
  std::string OpenName, SaveName;
  int Warnings = 0;
  std::string LastMessage;

  std::optional<std::string> ExecuteOpen(const TFileDialog&) override {
    return OpenName;
  }
  std::optional<std::string> ExecuteSave(const TFileDialog&) override {
    return SaveName;
  }
  void ShowMessage(const std::string& text) override {
    // Counts only messages whose text starts with Warning; LastMessage lets Open check the save's
    // confirmation.
    if (text.rfind("Warning", 0) == 0) ++Warnings;
    LastMessage = text;
  }
  // An error box is what a person would see instead of the figures.
  void ShowError(const std::string& text) override {
    LastMessage = text;
    std::fprintf(stderr, "kelvane-bench: error box: %s\n", text.c_str());
  }
};

// Times the steps of File > Open as the window reports them.
class TOpenTimer : public TOpenObserver {
 public:
  double LoadSeconds = 0, ScanSeconds = 0, FitSeconds = 0;
  // Each step's time runs from the previous report, or from construction for the first; Chosen
  // only restarts the clock, so the dialog's time counts toward no step figure.
  void OpenStepEnded(TStep step) override {
    auto now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(now - FLast).count();
    FLast = now;
    if (step == TStep::Loaded) LoadSeconds = seconds;
    if (step == TStep::Scanned) ScanSeconds = seconds;
    if (step == TStep::Fitted) FitSeconds = seconds;
  }

 private:
  // Set when the timer is made, just before Open1Click runs.
  std::chrono::steady_clock::time_point FLast =
      std::chrono::steady_clock::now();
};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from)
      .count();
}

// Renders the viewport offscreen twice and times only the second render, in milliseconds from the
// timer's nanoseconds.
double PaintMilliseconds(QWidget* viewport) {
  QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  viewport->render(&image);  // warm up fonts and caches
  QElapsedTimer timer;
  timer.start();
  viewport->render(&image);
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  // sendEvent delivers at once, so the key's work is done when SendKey returns.
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

// One clipboard action through the grid's keys: its time, and the memory
// at its peak and once it is done.
struct TAction {
  double Seconds = 0;
  TMemory Memory;
  bool PeakReset = false;  // else the peak is the run's so far
};

template <class TKeys>
TAction TimeAction(TKeys&& keys) {
  // The peak is reset before the keys and memory read after processEvents, so work that the keys
  // queued falls inside both the time and the peak.
  const bool peakReset = ResetPeak();
  auto start = std::chrono::steady_clock::now();
  keys();
  QApplication::processEvents();
  TAction action;
  action.Seconds = Seconds(start);
  action.Memory = Memory();
  action.PeakReset = peakReset;
  return action;
}

size_t ClipboardBytes() {
  // Only the grid's own text format is measured; no clipboard data gives 0.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? static_cast<size_t>(
                    data->data(TQtClipboard::GridTextMimeType).size())
              : 0;
}

bool SameFiles(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::string ba(1 << 20, '\0'), bb(1 << 20, '\0');
  for (;;) {
    fa.read(&ba[0], static_cast<std::streamsize>(ba.size()));
    fb.read(&bb[0], static_cast<std::streamsize>(bb.size()));
    // Both files are read in 1 MiB blocks; unequal counts mean unequal lengths, and two empty
    // reads mean both ended together.
    if (fa.gcount() != fb.gcount()) return false;
    if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(fa.gcount())) !=
        0)
      return false;
    if (fa.gcount() == 0) return true;
  }
}

int Generate(int argc, char** argv) {
  TGeneratorOptions options;
  std::string out;
  // Options start after the command word; the first other argument is OUT, and a second one is a
  // usage error.
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--rows" && i + 1 < argc)
      options.Rows = std::atoll(argv[++i]);
    else if (arg == "--cols" && i + 1 < argc)
      options.Cols = std::atoi(argv[++i]);
    else if (arg == "--seed" && i + 1 < argc)
      options.Seed = std::strtoull(argv[++i], nullptr, 10);
    else if (out.empty())
      out = arg;
    else
      return Usage();
  }
  // Rows may be 0, giving an empty file, but a file needs a column; a non-numeric value reads as
  // 0.
  if (out.empty() || options.Rows < 0 || options.Cols < 1) return Usage();
  GenerateGridFile(options, out);
  return 0;
}

int Open(int argc, char** argv) {
  TBenchUserInterface ui;
  bool clipboard = true;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // The first other argument is the file to open; it becomes the open dialog's answer.
    if (arg == "--save" && i + 1 < argc)
      ui.SaveName = argv[++i];
    else if (arg == "--no-clipboard")
      clipboard = false;
    else if (ui.OpenName.empty())
      ui.OpenName = arg;
    else
      return Usage();
  }
  if (ui.OpenName.empty()) return Usage();

  // Set before QApplication exists, so no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static char name[] = "kelvane-bench";
  static char* fixedArgv[] = {name, nullptr};
  int fixedArgc = 1;
  QApplication application(fixedArgc, fixedArgv);
  TForm1 form(ui);
  // A fixed window size so that the paint figures compare between runs.
  form.resize(1280, 900);
  form.show();
  // Lets the window finish showing before anything is timed.
  QApplication::processEvents();

  TOpenTimer timings;
  form.SetOpenObserver(&timings);
  auto start = std::chrono::steady_clock::now();
  // Runs the window's real File > Open; the bench interface answers its dialog with the file, and
  // openSeconds spans every step.
  form.Open1Click(nullptr);
  double openSeconds = Seconds(start);
  QApplication::processEvents();

  double paintTop = PaintMilliseconds(form.SG->viewport());
  // Ctrl+End moves to the last cell, so the second paint figure is for the grid's far end.
  QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(form.SG, &ctrlEnd);
  QApplication::processEvents();
  double paintEnd = PaintMilliseconds(form.SG->viewport());

  double saveSeconds = 0;
  bool same = false;
  if (!ui.SaveName.empty()) {
    start = std::chrono::steady_clock::now();
    form.SaveAs1Click(nullptr);
    saveSeconds = Seconds(start);
    // True only when the save confirmed itself and wrote back the very bytes that were opened.
    same =
        ui.LastMessage == "File Saved!" && SameFiles(ui.OpenName, ui.SaveName);
  }

  // Open's and save's peak, before the clipboard's steps raise it.
  const double openSavePeak = PeakMemoryMegabytes();

  // Select everything outside the headings, copy it, paste it back over the
  // same selection, cut it.
  TMemory beforeCopy;
  TAction copy, paste, cut;
  size_t copied = 0;
  bool cutEmptied = false;
  if (clipboard) {
    TSheetGrid* grid = form.SG;
    SendKey(grid, Qt::Key_Home, Qt::ControlModifier);
    SendKey(grid, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::processEvents();
    // Resident memory with the grid loaded, printed as grid_rss_mb.
    beforeCopy = Memory();
    copy =
        TimeAction([&] { SendKey(grid, Qt::Key_Insert, Qt::ControlModifier); });
    copied = ClipboardBytes();
    paste =
        TimeAction([&] { SendKey(grid, Qt::Key_Insert, Qt::ShiftModifier); });
    cut = TimeAction([&] { SendKey(grid, Qt::Key_Delete, Qt::ShiftModifier); });
    const TCellRange cutRange = grid->Selection();
    // The cut counts as done when both corners of the selection are empty and the clipboard holds
    // as many bytes as the copy did.
    cutEmptied = grid->CellView(cutRange.Left, cutRange.Top).empty() &&
                 grid->CellView(cutRange.Right, cutRange.Bottom).empty() &&
                 ClipboardBytes() == copied;
  }

  // Opened at the end, so tellg gives the file's size.
  std::ifstream in(ui.OpenName, std::ios::binary | std::ios::ate);
  std::printf(
      "{\"file_bytes\":%lld,\"rows\":%d,\"cols\":%d,\"warnings\":%d,\"load_s\":"
      "%.3f,"
      "\"scan_s\":%.3f,\"fit_s\":%.3f,\"open_s\":%.3f,\"save_s\":%.3f,\"paint_"
      "top_ms\":%.2f,"
      "\"paint_end_ms\":%.2f,\"peak_rss_mb\":%.1f",
      static_cast<long long>(in.tellg()), form.SG->RowCount(),
      form.SG->ColCount(), ui.Warnings, timings.LoadSeconds,
      timings.ScanSeconds, timings.FitSeconds, openSeconds, saveSeconds,
      paintTop, paintEnd, openSavePeak);
  // peaks_reset is true only when all three resets worked; otherwise, as on Windows, each peak is
  // the run's highest so far.
  if (clipboard)
    std::printf(
        ",\"copied_mb\":%.1f,\"grid_rss_mb\":%.1f,\"peaks_reset\":%s,"
        "\"copy_s\":%.3f,\"copy_peak_mb\":%.1f,\"copy_rss_mb\":%.1f,"
        "\"paste_s\":%.3f,\"paste_peak_mb\":%.1f,\"paste_rss_mb\":%.1f,"
        "\"cut_s\":%.3f,\"cut_peak_mb\":%.1f,\"cut_rss_mb\":%.1f,"
        "\"cut_emptied\":%s",
        static_cast<double>(copied) / (1 << 20), beforeCopy.RssMb,
        copy.PeakReset && paste.PeakReset && cut.PeakReset ? "true" : "false",
        copy.Seconds, copy.Memory.PeakMb, copy.Memory.RssMb, paste.Seconds,
        paste.Memory.PeakMb, paste.Memory.RssMb, cut.Seconds, cut.Memory.PeakMb,
        cut.Memory.RssMb, cutEmptied ? "true" : "false");
  // same is printed only when a save ran.
  if (!ui.SaveName.empty())
    std::printf(",\"same\":%s", same ? "true" : "false");
  std::printf("}\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  try {
    // A failure in either command ends with exit code 1 and its message; an unknown command gets
    // the usage text.
    if (std::strcmp(argv[1], "gen") == 0) return Generate(argc, argv);
    if (std::strcmp(argv[1], "open") == 0) return Open(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvane-bench: %s\n", e.what());
    return 1;
  }
  return Usage();
}
