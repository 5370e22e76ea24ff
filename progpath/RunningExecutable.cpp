#include "progpath/RunningExecutable.h"

#include <unistd.h>

#include <vector>

std::string RunningExecutablePath() {
  // readlink does not say how long the link is: grow until it fits.
  for (size_t capacity = 256; capacity <= (1u << 20); capacity *= 2) {
    std::vector<char> buffer(capacity);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size())
      return std::string(buffer.data(), n);
  }
  return std::string();
}
