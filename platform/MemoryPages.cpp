/*
 * Asks the kernel to fault in pages before they are written, and TPagesAhead keeps that request a
 * bounded distance ahead of a growing write.
 */
#include "platform/MemoryPages.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

void MakePagesPresent(char* data, size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const uintptr_t Page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t at = reinterpret_cast<uintptr_t>(data);
  // Start rounds up and end rounds down, so only whole pages inside the range are touched: with
  // 4096-byte pages, data at 5000 and size 10000 give 8192 to 12288, one page.
  const uintptr_t start = (at + Page - 1) & ~(Page - 1);
  const uintptr_t end = (at + size) & ~(Page - 1);
  // A kernel without the call refuses it; the pages then come by faults.
  if (end > start)
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

void TPagesAhead::Advance(size_t written) {
  // Only the part not yet present is requested, never past the block's capacity.
  const size_t from = std::max(FPresent, written);
  const size_t to = std::min(FCapacity, written + Ahead);
  if (to > from) MakePagesPresent(FBlock + from, to - from);
  FPresent = std::max(FPresent, to);
}
