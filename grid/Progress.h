#pragma once
// Told how far a long piece of work (reading, loading, fitting, saving) has
// come, so that a window can show it and repaint while it runs. Called now
// and then, never per cell; the work does not wait for it.
//
// A report comes on the thread that started the work, and may come while a
// worker thread of that work runs. It may paint and process events other
// than user input, but must not change the grid, its measurer's tables or
// the file being read: the work and its workers are reading them.

#include <cstdint>

class TProgress {
 public:
  virtual ~TProgress() = default;
  virtual void Progress(uint64_t done, uint64_t total) = 0;
};
