#pragma once
// The memory of this process, in MB, from the system's own record: on Linux
// the resident set, on Windows the working set.

// Resident now, and at its peak since the start or the last ResetPeak.
struct TMemory {
  double RssMb = 0, PeakMb = 0;
};
TMemory Memory();

// Starts a new peak at the present resident size, so that each step's peak
// is its own. False where the system does not allow it (Windows).
bool ResetPeak();

// The most memory that the process has held at once since it started,
// whatever ResetPeak did.
double PeakMemoryMegabytes();
