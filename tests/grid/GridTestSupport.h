#pragma once
// Fixtures shared by the grid core tests: a grid that records its view hooks,
// a measurer with fixed character sizes, a scripted clipboard, a temp folder.

#include <filesystem>
#include <string>
#include <vector>

#include "grid/CellGrid.h"

// Records the view hooks as short words, so tests can see what a view would do.
class TRecordingGrid : public TCellGrid {
 public:
  std::vector<std::string> Events;
  void ClearEvents() { Events.clear(); }
  bool Saw(const std::string& event) const {
    for (const auto& e : Events)
      if (e == event) return true;
    return false;
  }

 protected:
  void ViewCloseEditor() override { Events.push_back("close-editor"); }
  void ViewScrollToCurrent() override { Events.push_back("scroll-to-current"); }
  void ViewScrollToTopLeft() override {
    Events.push_back("scroll-to-top-left");
  }
  void ViewCountsChanged() override { Events.push_back("counts"); }
  void ViewEncodingChanged() override { Events.push_back("encoding"); }
};

// Every character is 6 pixels wide in the grid font and 7 in the heading
// font (in UTF-8 a character is a byte that does not continue a sequence; in
// Windows-1252 every byte); lines are 13 and 15 pixels high.
class TFakeMeasurer : public TTextMeasurer {
 public:
  int LineWidth(TCellFont font, std::string_view line,
                TTextEncoding encoding) override {
    int chars = 0;
    for (unsigned char b : line)
      if (encoding == TTextEncoding::Windows1252 || (b & 0xC0) != 0x80) ++chars;
    return chars * (font == TCellFont::Heading ? 7 : 6);
  }
  int LineHeight(TCellFont font) override {
    return font == TCellFont::Heading ? 15 : 13;
  }
};

// Measures in 1/64 pixel with a table for ASCII, as a real font does, and
// offers the table so that fitting can skip calls for plain ASCII cells.
class TTableMeasurer : public TTextMeasurer {
 public:
  TTableMeasurer() {
    for (int b = 0; b < 128; ++b) {
      FGrid[b] = (b % 7 + 5) * 64 + (b % 3) * 21;
      FHeading[b] = FGrid[b] + 13;
    }
  }
  int LineWidth(TCellFont font, std::string_view line, TTextEncoding) override {
    const int32_t* table = AsciiAdvances(font);
    int64_t sum = 0;
    for (unsigned char b : line) sum += b < 0x80 ? table[b] : 11 * 64 + 5;
    return static_cast<int>(PixelsOfAdvances(sum));
  }
  int LineHeight(TCellFont) override { return 13; }
  const int32_t* AsciiAdvances(TCellFont font) override {
    return font == TCellFont::Heading ? FHeading : FGrid;
  }

 private:
  int32_t FGrid[128];
  int32_t FHeading[128];
};

class TFakeClipboard : public TClipboard {
 public:
  bool CanOpen = true;
  bool IsOpen = false;
  std::optional<std::string> Block;  // what the clipboard holds, NUL included
  int Puts = 0;

  bool Open() override {
    if (!CanOpen || IsOpen) return false;
    return IsOpen = true;
  }
  void Close() override { IsOpen = false; }
  bool Put(TClipboardFormat, const std::string& block) override {
    ++Puts;
    Block = block;
    return true;
  }
  std::optional<std::string> Get(TClipboardFormat) override { return Block; }
};

// A fresh folder under the system's temporary folder, removed afterwards.
// Paths are UTF-8, written as the system writes them.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  std::string Path(const std::string& name) const;
  const std::string& Path() const { return FPath; }
  // Names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string FPath;
};

// A UTF-8 path as std::filesystem takes it, also past MAX_PATH on Windows.
std::filesystem::path FsPath(const std::string& path);

// Paths in UTF-8.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The writer's text for a range, built from the cells one by one, its
// bounds widened as the writer widens them.
inline std::string TextOfCells(const TCellGrid& grid, TCellRange r) {
  if (r.Left < 0) r.Left = 0;
  if (r.Top < 0) r.Top = 0;
  if (r.Right < r.Left) r.Right = grid.ColCount() - 1;
  if (r.Bottom < r.Top) r.Bottom = grid.RowCount() - 1;
  std::string text;
  for (int32_t row = r.Top; row <= r.Bottom; ++row) {
    for (int32_t col = r.Left; col <= r.Right; ++col)
      text += grid.Cells(col, row) + '\t';
    text += "\r\n";
  }
  return text;
}

// Fills a grid row by row from a table of texts.
void Fill(TCellGrid& grid, const std::vector<std::vector<std::string>>& rows);
