#pragma once

// The most memory that this process has held at once, in megabytes (its
// peak resident set; on Windows its peak working set).
double PeakMemoryMegabytes();
