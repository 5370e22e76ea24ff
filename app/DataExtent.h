#pragma once
// Trimming a freshly read grid to the area that holds data, judged from the
// first two rows (for the columns) and the first two columns (for the rows).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TCellGrid;

using TWarn = std::function<void(const std::string& text)>;

// Blank: sorts before a single space, so empty or starting below 0x20.
inline bool IsBlankCell(std::string_view text) {
  return text.empty() || static_cast<unsigned char>(text[0]) < 0x20;
}

// 800 passes; the first pass n whose columns n..n+5 are blank in rows 0 and
// 1 sets ColCount to n. Each later pass, while ColCount is above 790, warns
// with the column warning followed by its number.
void CutColumnsToData(TCellGrid& grid, const TWarn& warn);
// The same for RowCount, from columns 0 and 1.
void CutRowsToData(TCellGrid& grid, const TWarn& warn);
