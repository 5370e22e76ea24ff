#pragma once
// Told how far a long piece of work (reading, loading, fitting, saving) has
// come, so that a window can show it and repaint while it runs. Called now
// and then, never per cell; the work does not wait for it.

#include <cstdint>

class TProgress {
 public:
  virtual ~TProgress() = default;
  virtual void Progress(uint64_t done, uint64_t total) = 0;
};
