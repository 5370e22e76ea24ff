/*
 * Reads this process's current and peak memory from the Windows process counters or from Linux's
 * /proc/self/status, and on Linux resets the peak through /proc/self/clear_refs.
 */
#include "bench/ProcessMemory.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#endif

#ifdef _WIN32

namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

double Megabytes(size_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

TMemory Memory() {
  PROCESS_MEMORY_COUNTERS counters = Counters();
  return {Megabytes(counters.WorkingSetSize),
          Megabytes(counters.PeakWorkingSetSize)};
}

bool ResetPeak() { return false; }

double PeakMemoryMegabytes() {
  return Megabytes(Counters().PeakWorkingSetSize);
}

#else

TMemory Memory() {
  TMemory memory;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The lines read like "VmRSS:   204800 kB": atof starts after the 6-byte label, skips the
    // spaces and stops at kB, so 204800 kB gives 200 MB.
    if (line.rfind("VmRSS:", 0) == 0) memory.RssMb = std::atof(&line[6]) / 1024;
    if (line.rfind("VmHWM:", 0) == 0)
      memory.PeakMb = std::atof(&line[6]) / 1024;
  }
  return memory;
}

bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  // True only when the file opened and the write went through.
  return static_cast<bool>(clear);
}

double PeakMemoryMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

#endif
