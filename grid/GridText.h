#pragma once
// The byte rules of grid text, in one place: every cell is followed by the
// separator, every row by CR LF; a reader accepts CR, LF, CR LF as line ends,
// stops at the first NUL, and takes a trailing separator as no extra cell.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace GridText {

constexpr char Tab = '\t';
constexpr std::string_view RowEnd = "\r\n";

// The text up to, not including, its first NUL.
inline std::string_view UpToNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul ? text.substr(0, static_cast<const char*>(nul) - text.data())
             : text;
}

// Yields the lines of a text (which must hold no NUL). A line end at the very
// end adds no empty line; LF CR and CR CR LF are two line ends.
class TLineReader {
 public:
  explicit TLineReader(std::string_view text) : FText(text) {}
  bool Next(std::string_view& line) {
    if (FPos >= FText.size()) return false;
    const char* start = FText.data() + FPos;
    size_t rest = FText.size() - FPos;
    // Find LF first so that the search for a lone CR stays within this line.
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', rest));
    size_t span = lf ? static_cast<size_t>(lf - start) : rest;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', span));
    if (cr) {
      line = std::string_view(start, cr - start);
      FPos += line.size() + ((cr + 1 == lf) ? 2 : 1);
    } else {
      line = std::string_view(start, span);
      FPos += span + (lf ? 1 : 0);
    }
    return true;
  }
  // Offset in the text where the last line returned by Next starts.
  size_t Offset(std::string_view line) const {
    return line.data() - FText.data();
  }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// Yields the cells of one line: each separator ends a cell, text after the
// last separator is one more cell, an empty line has none.
class TCellReader {
 public:
  TCellReader(std::string_view line, char separator)
      : FLine(line), FSeparator(separator) {}
  bool Next(std::string_view& cell) {
    if (FPos >= FLine.size()) return false;
    const char* start = FLine.data() + FPos;
    size_t rest = FLine.size() - FPos;
    const char* sep =
        static_cast<const char*>(std::memchr(start, FSeparator, rest));
    size_t len = sep ? static_cast<size_t>(sep - start) : rest;
    cell = std::string_view(start, len);
    FPos += len + (sep ? 1 : 0);
    return true;
  }

 private:
  std::string_view FLine;
  char FSeparator;
  size_t FPos = 0;
};

// How many cells a line holds by the rules above.
size_t CellCount(std::string_view line, char separator);

// How many times the byte occurs in the text.
size_t CountByte(std::string_view text, char byte);

// Looks for the n-th occurrence of the byte: returns how many of the first n
// the text holds, and when it holds all n, sets `after` to the offset just
// past the n-th.
size_t FindBytes(std::string_view text, char byte, size_t n, size_t& after);

// The cells [first, first + count) of a line as they stand in it: the bytes
// from the start of cell `first` through the separator that ends the last of
// them. Cells is how many of them the line holds; Closed is false when the
// line ends in the last one's text, without its separator.
struct TCellSpan {
  std::string_view Bytes;
  size_t Cells = 0;
  bool Closed = true;
  // Whether any of the cells holds text: more bytes than separators.
  bool HoldsText() const { return Bytes.size() > Cells - (Closed ? 0 : 1); }
};
TCellSpan CellSpan(std::string_view line, char separator, size_t first,
                   size_t count);

// True when the line, as it stands in the text, is already a whole row of
// grid text for `cells` columns: each cell followed by a tab, CR LF after.
bool IsWrittenRow(std::string_view line, const char* textEnd, size_t cells);

// The k-th cell of a line (counted from 0), empty when the line has fewer.
std::string_view CellAt(std::string_view line, char separator, size_t k);

}  // namespace GridText
