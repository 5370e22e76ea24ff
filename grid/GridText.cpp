#include "grid/GridText.h"

namespace GridText {

size_t CellCount(std::string_view line, char separator) {
  if (line.empty()) return 0;
  size_t count = 0;
  const char* p = line.data();
  const char* end = p + line.size();
  while (const void* hit = std::memchr(p, separator, end - p)) {
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return p < end ? count + 1 : count;
}

std::string_view CellAt(std::string_view line, char separator, size_t k) {
  TCellReader cells(line, separator);
  std::string_view cell;
  for (size_t i = 0; cells.Next(cell); ++i) {
    if (i == k) return cell;
  }
  return {};
}

}  // namespace GridText
