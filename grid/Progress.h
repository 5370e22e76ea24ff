#pragma once
// Told how far a long piece of work (reading, loading, fitting, saving) has
// come, so that a window can show it and repaint while it runs. Called now
// and then, never per cell; the work does not wait for it.
//
// A report comes on the thread that started the work, and may come while a
// worker thread of that work runs. It may paint and process events other
// than user input, but must not change the grid or the file being read:
// the work and its workers are reading them. Events may change the fonts
// (a style or font change is not user input), and so the measurer: the
// work copies what its workers read of the measurer before they start, so
// such a change reaches at most measurements on the calling thread. A
// report may raise: the work then ends, its workers joined, and the
// exception passes on.

#include <cstdint>

class TProgress {
 public:
  virtual ~TProgress() = default;
  virtual void Progress(uint64_t done, uint64_t total) = 0;
};
