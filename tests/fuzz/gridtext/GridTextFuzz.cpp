// Feeds arbitrary bytes to the grid text reader and checks what any reading
// must keep true, against a plain model of the text's lines and cells:
//  - into an empty grid over the whole grid (the lines become rows of the
//    adopted text) and, for the same text, cell by cell into a grid that has
//    held text: both give the model's cells, the same counts and the same
//    written text, also after the same edits;
//  - into a grid full of text over a bounded range: the range gets the
//    model's cells, every other cell keeps its text, counts only grow;
//  - the text written for a range reads back into the same cells;
//  - a saved file holds exactly the text written for the whole grid;
//  - over a range next to the last row and column that the 32-bit counts
//    hold: text that would reach past them is refused and changes nothing,
//    text that fits lands where the model puts it.
//  - over a range of many rows, which a paste writes again as lines of a
//    text of its own, and in a cut of that range: the same cells as setting
//    them one by one.
//
// The first byte chooses the kind of reading, the next 16 the counts, the
// ranges and the edits; the rest is the text. So a seed can be plain text:
// "0", "1" or "2", sixteen letters, then grid text.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "grid/CellGrid.h"
#include "tests/grid/GridTestSupport.h"

namespace {

[[noreturn]] void Fail(const char* what, int32_t col = -1, int32_t row = -1) {
  std::fprintf(stderr, "grid text invariant broken: %s at (%d, %d)\n", what,
               col, row);
  std::abort();
}

void Check(bool ok, const char* what, int32_t col = -1, int32_t row = -1) {
  if (!ok) Fail(what, col, row);
}

// The reader's rules, written out byte by byte: the text ends at its first
// NUL; CR LF, CR and LF end a line; a line end at the very end adds no line;
// each tab ends a cell and text after the last tab is one more cell.
using TModel = std::vector<std::vector<std::string>>;

TModel ModelOf(std::string_view text) {
  TModel lines;
  size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::vector<std::string> cells;
  std::string cell;
  bool open = false;  // something of the current line has been seen
  auto endLine = [&] {
    if (!cell.empty()) cells.push_back(cell);
    lines.push_back(cells);
    cells.clear();
    cell.clear();
    open = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endLine();
    } else if (c == '\n') {
      endLine();
    } else if (c == '\t') {
      cells.push_back(cell);
      cell.clear();
      open = true;
    } else {
      cell.push_back(c);
      open = true;
    }
  }
  if (open) endLine();
  return lines;
}

constexpr size_t ParamBytes = 16;

// Reads the parameter bytes as small numbers; past them, each is its lowest.
class TParams {
 public:
  explicit TParams(std::string_view bytes) : FBytes(bytes) {}
  int Next(int lowest, int highest) {
    if (FPos >= FBytes.size()) return lowest;
    auto byte = static_cast<unsigned char>(FBytes[FPos++]);
    return lowest + byte % (highest - lowest + 1);
  }

 private:
  std::string_view FBytes;
  size_t FPos = 0;
};

std::string Written(const TCellGrid& grid, TCellRange range) {
  return std::string(grid.WriteCellsToStream('\t', range)->Bytes());
}

void Read(TCellGrid& grid, std::string_view text, TCellRange range) {
  TMemoryStream stream{std::string(text)};
  stream.Seek(stream.Size());  // the reader starts from the beginning anyway
  grid.ReadCellsFromStream(&stream, '\t', range);
}

// What SaveCellsToFile writes, through a file in a folder of this run's own
// (in memory where the system has one, so that flushing costs nothing).
std::string Saved(const TCellGrid& grid) {
  static const std::string folder = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0
                              ? "/dev/shm/kelvane-fuzz-XXXXXX"
                              : "/tmp/kelvane-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("no folder for saving");
    static std::string made = pattern;
    std::atexit([] {
      unlink((made + "/grid.txt").c_str());
      rmdir(made.c_str());
    });
    return pattern;
  }();
  const std::string path = folder + "/grid.txt";
  grid.SaveCellsToFile(path);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Small grids only: the checks visit every cell of the counts.
bool Small(const TCellGrid& grid) {
  return int64_t(grid.ColCount()) * grid.RowCount() <= (1 << 16);
}

const char* const EditTexts[3] = {"", "e", "a text longer than inline cells"};

// Into an empty grid and cell by cell into one that has held text.
void WholeGrid(TParams& p, std::string_view text) {
  const TModel model = ModelOf(text);
  const int32_t cols0 = p.Next(1, 6), rows0 = p.Next(1, 6);
  TCellGrid adopted, byCell, loaded;
  for (TCellGrid* grid : {&adopted, &byCell, &loaded}) {
    grid->SetColCount(cols0);
    grid->SetRowCount(rows0);
  }
  byCell.SetCells(3, 3, "gone");  // the store is no longer empty
  byCell.SetCells(3, 3, "");
  loaded.SetCells(1, 2, "replaced by the load");

  Read(adopted, text, TCellRange::WholeGrid());
  Read(byCell, text, {-1, -1, -7, -3});  // widens to the whole grid too
  loaded.LoadCellsFromText(TTextBuffer::CopyOf(text));

  size_t widest = 0;
  for (const auto& line : model) widest = std::max(widest, line.size());
  const int32_t rows = std::max<int32_t>(rows0, int32_t(model.size()));
  const int32_t cols = std::max<int32_t>(cols0, int32_t(widest));
  for (TCellGrid* grid : {&adopted, &byCell, &loaded}) {
    Check(grid->RowCount() == rows, "row count");
    Check(grid->ColCount() == cols, "column count");
    for (int32_t row = 0; row < int32_t(model.size()) + 2; ++row) {
      const std::vector<std::string> none;
      const auto& line = row < int32_t(model.size()) ? model[row] : none;
      for (int32_t col = 0; col < int32_t(line.size()) + 2; ++col) {
        std::string expected = col < int32_t(line.size()) ? line[col] : "";
        Check(grid->Cells(col, row) == expected, "cell", col, row);
      }
    }
  }
  Check(adopted.Cells(1, 2) == loaded.Cells(1, 2), "load empties first");

  // The same edits on each grid keep them alike: a text set, or a row
  // cleared.
  TCellRange range{p.Next(-1, 7), p.Next(-1, 7), p.Next(-1, 7), p.Next(-1, 7)};
  for (int edits = p.Next(0, 3); edits > 0; --edits) {
    int32_t col = p.Next(0, 5), row = p.Next(0, 5);
    int kind = p.Next(0, 3);
    for (TCellGrid* grid : {&adopted, &byCell, &loaded}) {
      if (kind < 3)
        grid->SetCells(col, row, EditTexts[kind]);
      else
        grid->ClearRow(row);
    }
  }

  if (Small(adopted)) {
    const std::string all = Written(adopted, TCellRange::WholeGrid());
    Check(all == TextOfCells(adopted, TCellRange::WholeGrid()), "whole write");
    Check(Written(byCell, TCellRange::WholeGrid()) == all, "write by cell");
    Check(Written(loaded, TCellRange::WholeGrid()) == all, "write loaded");
    Check(Saved(adopted) == all, "save");
    Check(Saved(loaded) == all, "save loaded");

    // Saved text read back: the same cells, and it writes the same again.
    TCellGrid again;
    again.SetColCount(1);
    again.SetRowCount(1);
    Read(again, all, TCellRange::WholeGrid());
    Check(again.RowCount() == adopted.RowCount(), "round trip rows");
    Check(again.ColCount() == adopted.ColCount(), "round trip cols");
    Check(Written(again, TCellRange::WholeGrid()) == all, "round trip");
  }
  if (!Small(adopted)) return;
  const std::string part = Written(adopted, range);
  Check(part == TextOfCells(adopted, range), "range write");
  Check(Written(byCell, range) == part, "range write by cell");

  // A stream that holds bytes receives the text after them.
  TMemoryStream stream{std::string("head")};
  stream.Seek(4);
  adopted.WriteCellsToStream(stream, '\t', range);
  Check(stream.Bytes() == "head" + part, "write at position");
}

// Into a grid full of text, over a bounded range.
void BoundedRange(TParams& p, std::string_view text) {
  const TModel model = ModelOf(text);
  const int32_t cols0 = p.Next(1, 8), rows0 = p.Next(1, 8);
  TCellRange range{p.Next(-1, 8), p.Next(-1, 8), p.Next(-1, 12),
                   p.Next(-1, 12)};
  const int32_t extent = 16;  // cells beyond the counts hold text too
  TCellGrid grid;
  grid.SetColCount(cols0);
  grid.SetRowCount(rows0);
  auto marker = [](int32_t col, int32_t row) {
    return "m" + std::to_string(col) + "," + std::to_string(row);
  };
  for (int32_t row = 0; row < extent; ++row)
    for (int32_t col = 0; col < extent; ++col)
      grid.SetCells(col, row, marker(col, row));

  Read(grid, text, range);

  // The reader's widening, and its counts raised one step at a time.
  TCellRange r = range;
  if (r.Left < 0) r.Left = 0;
  if (r.Top < 0) r.Top = 0;
  if (r.Right < r.Left) r.Right = INT32_MAX;
  if (r.Bottom < r.Top) r.Bottom = INT32_MAX;
  int64_t cols = cols0, rows = rows0;
  std::map<std::pair<int64_t, int64_t>, std::string> set;
  int64_t row = r.Top;
  for (size_t i = 0; i < model.size() && row <= r.Bottom; ++i, ++row) {
    if (row >= rows) ++rows;
    int64_t col = r.Left;
    for (size_t k = 0; k < model[i].size() && col <= r.Right; ++k, ++col) {
      if (col >= cols) ++cols;
      set[{col, row}] = model[i][k];
    }
  }
  Check(grid.ColCount() == cols && cols >= cols0, "bounded column count");
  Check(grid.RowCount() == rows && rows >= rows0, "bounded row count");
  const int32_t lastRow = std::max<int32_t>(extent, r.Top + model.size() + 1);
  for (int32_t y = 0; y <= lastRow; ++y) {
    int32_t lastCol = extent;
    if (y >= r.Top && size_t(y - r.Top) < model.size())
      lastCol = std::max<int32_t>(lastCol, r.Left + model[y - r.Top].size());
    for (int32_t x = 0; x <= lastCol; ++x) {
      auto hit = set.find({x, y});
      std::string expected = hit != set.end()             ? hit->second
                             : (x < extent && y < extent) ? marker(x, y)
                                                          : "";
      Check(grid.Cells(x, y) == expected, "bounded cell", x, y);
    }
  }

  // Text written for a range reads back into the same cells, over the same
  // range of a grid that holds other text, and leaves the rest alone.
  TCellRange out{p.Next(0, 6), p.Next(0, 6), p.Next(0, 9), p.Next(0, 9)};
  if (out.Right < out.Left) std::swap(out.Left, out.Right);
  if (out.Bottom < out.Top) std::swap(out.Top, out.Bottom);
  const std::string written = Written(grid, out);
  Check(written == TextOfCells(grid, out), "bounded write");
  TCellGrid back;
  back.SetColCount(1);
  back.SetRowCount(1);
  for (int32_t y = 0; y <= out.Bottom + 1; ++y)
    for (int32_t x = 0; x <= out.Right + 1; ++x) back.SetCells(x, y, "o");
  Read(back, written, out);
  for (int32_t y = 0; y <= out.Bottom + 1; ++y)
    for (int32_t x = 0; x <= out.Right + 1; ++x) {
      bool inside =
          x >= out.Left && x <= out.Right && y >= out.Top && y <= out.Bottom;
      Check(back.Cells(x, y) == (inside ? grid.Cells(x, y) : "o"), "read back",
            x, y);
    }
}

// Over a range that starts next to the last row and column there are.
void NearTheLimits(TParams& p, std::string_view text) {
  const TModel model = ModelOf(text);
  const int64_t last = INT32_MAX - 1;
  auto nearLast = [&](int below) { return int32_t(last - p.Next(0, below)); };
  const int32_t cols0 = p.Next(0, 1) ? INT32_MAX : nearLast(4);
  const int32_t rows0 = p.Next(0, 1) ? INT32_MAX : nearLast(4);
  TCellRange range{nearLast(3), nearLast(3), -1, -1};
  if (p.Next(0, 1)) range.Right = range.Left + p.Next(0, 1);
  if (p.Next(0, 1)) range.Bottom = range.Top + p.Next(0, 1);
  TCellGrid grid;
  grid.SetColCount(cols0);
  grid.SetRowCount(rows0);
  grid.SetCells(0, 0, "kept");
  grid.SetCells(range.Left, range.Top, "old");

  // The reader's widening and its counts raised one step at a time; past
  // when a line or a cell would go beyond the last row or column.
  TCellRange r = range.WidenedForReader();
  int64_t cols = cols0, rows = rows0;
  bool past = false;
  std::map<std::pair<int64_t, int64_t>, std::string> set;
  int64_t row = r.Top;
  for (size_t i = 0; i < model.size() && row <= r.Bottom; ++i, ++row) {
    if (row > last) past = true;
    if (row >= rows) ++rows;
    int64_t col = r.Left;
    for (size_t k = 0; k < model[i].size() && col <= r.Right; ++k, ++col) {
      if (col > last) past = true;
      if (col >= cols) ++cols;
      set[{col, row}] = model[i][k];
    }
  }
  bool refused = false;
  try {
    Read(grid, text, range);
  } catch (const EGridLimitError&) {
    refused = true;
  }
  Check(refused == past, "refused exactly what goes past the limits");
  Check(grid.Cells(0, 0) == "kept", "a cell outside the range");
  if (refused) {
    Check(grid.ColCount() == cols0, "counts after a refusal");
    Check(grid.RowCount() == rows0, "counts after a refusal");
    Check(grid.Cells(range.Left, range.Top) == "old", "cell after a refusal");
    return;
  }
  Check(grid.ColCount() == cols && grid.RowCount() == rows, "limit counts");
  for (const auto& [at, expected] : set)
    Check(grid.Cells(int32_t(at.first), int32_t(at.second)) == expected,
          "cell near the limits", int32_t(at.first), int32_t(at.second));
  if (set.find({range.Left, range.Top}) == set.end())
    Check(grid.Cells(range.Left, range.Top) == "old", "cell the text missed");
}

// A paste and a cut of many rows against the same cells set one by one, in
// a grid of loaded lines and rows of cells of their own, some of those
// holding a tab or a line break.
void TallRange(TParams& p, std::string_view text) {
  const int32_t cols = 8, rows = 1100;
  TCellGrid whole, byCell;
  std::string loaded;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t col = 0; col < row % 11; ++col)
      loaded += "l" + std::to_string(col) + (col % 3 ? "\t" : "\t\t");
    loaded += row % 5 ? "\r\n" : "end\n";
  }
  const char* const owned[] = {"o", "owned, longer than inline", "t\tab",
                               "two\r\nlines"};
  for (TCellGrid* grid : {&whole, &byCell}) {
    grid->LoadCellsFromText(TTextBuffer::CopyOf(loaded));
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
  }
  for (int edits = p.Next(0, 6); edits > 0; --edits) {
    int32_t col = p.Next(0, cols + 1), row = p.Next(0, 60) * 17;
    const char* text = owned[p.Next(0, 3)];
    for (TCellGrid* grid : {&whole, &byCell}) grid->SetCells(col, row, text);
  }
  TCellRange range{p.Next(0, cols - 1), p.Next(0, 40), 0,
                   rows - 1 - p.Next(0, 40)};
  range.Right = range.Left + p.Next(0, cols - 1 - range.Left);

  whole.ReadCellsFromText(text, '\t', range);
  const TModel model = ModelOf(text);
  for (size_t i = 0; i < model.size() && range.Top + int64_t(i) <= range.Bottom;
       ++i)
    for (size_t k = 0;
         k < model[i].size() && range.Left + int64_t(k) <= range.Right; ++k)
      byCell.SetCells(range.Left + int32_t(k), range.Top + int32_t(i),
                      model[i][k]);
  auto expectSame = [&](const char* what) {
    for (int32_t row = 0; row < rows + 1; ++row)
      for (int32_t col = 0; col < cols + 3; ++col)
        Check(whole.Cells(col, row) == byCell.Cells(col, row), what, col, row);
    Check(Written(whole, TCellRange::WholeGrid()) ==
              Written(byCell, TCellRange::WholeGrid()),
          what);
  };
  expectSame("tall paste");

  struct TClipboardOfOne : TClipboard {
    std::string Block;
    bool Open() override { return true; }
    void Close() override {}
    bool Put(TClipboardFormat, const std::string& block) override {
      Block = block;
      return true;
    }
    std::optional<std::string> Get(TClipboardFormat) override { return Block; }
  } clipboard;
  whole.SetClipboard(&clipboard);
  whole.MoveCurrent(range.Left, range.Top);
  whole.MoveCurrent(range.Right, range.Bottom, true);
  whole.CutSelection();
  Check(clipboard.Block == TextOfCells(byCell, range) + '\0', "tall cut text");
  for (int32_t row = range.Top; row <= range.Bottom; ++row)
    for (int32_t col = range.Left; col <= range.Right; ++col)
      byCell.SetCells(col, row, "");
  expectSame("tall cut");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const int kind = static_cast<unsigned char>(input[0]) % 3;
  input.remove_prefix(1);
  TParams params(input.substr(0, ParamBytes));
  std::string_view text = input.substr(std::min(input.size(), ParamBytes));
  if (kind == 1) {
    BoundedRange(params, text);
    TParams again(input.substr(0, ParamBytes));
    TallRange(again, text);
  } else if (kind == 2) {
    NearTheLimits(params, text);
  } else {
    WholeGrid(params, text);
  }
  return 0;
}
