#pragma once
// TCellGrid: the table of text cells behind the grid control. It owns the
// counts, fixed counts, cell text, column widths, current cell and anchor,
// and every rule of how they change. It knows nothing of painting: the view
// hooks below are how a control on screen learns what to redraw or scroll.
//
// Grid text (reading and writing tab-separated text, files, the clipboard)
// is part of the same class; those members live in files named after what
// they do: CellGridRead.cpp, CellGridWrite.cpp, CellGridClipboard.cpp,
// CellGridRows.cpp (large pastes and cuts), with the file reading itself in
// FileText.h and the byte rules in GridText.h.
//
// Threads: every member runs on the calling thread, which must be the one
// thread that owns the grid. Two members use a worker thread (TWorker)
// while they run: ReadFileText (the second half of a large file) and
// FitColumnWidths (the second band of rows). Their workers only read what
// the member was given (the fit copies the counts and the measurer's ASCII
// tables when it starts) and write their own results; neither touches the
// view hooks, the measurer or the progress. What a worker raises passes on
// after the join, and every path joins. A progress report comes on the
// calling thread while a worker may run: see Progress.h for what it may do.
//
// Limits: counts are 32-bit. Text that would take a count or a column
// width past what it holds is refused with an EGridLimitError before any
// cell changes; a cell of any size is kept whole.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/CellRange.h"
#include "grid/CellStore.h"
#include "grid/Clipboard.h"
#include "grid/GridErrors.h"
#include "grid/GridSnapshot.h"
#include "grid/MemoryStream.h"
#include "grid/Progress.h"
#include "grid/TextBuffer.h"
#include "grid/TextEncoding.h"
#include "grid/TextMeasurer.h"
#include "platform/FileSystem.h"

struct TTextExtent {
  int32_t Width = 0, Height = 0;
};

class TCellGrid {
 public:
  // The control's own defaults: 5 x 5 cells, one fixed column and row,
  // columns 64 and rows 24 pixels, current cell (1, 1).
  TCellGrid();
  virtual ~TCellGrid();
  TCellGrid(const TCellGrid&) = delete;
  TCellGrid& operator=(const TCellGrid&) = delete;

  // --- Counts -------------------------------------------------------------
  int32_t ColCount() const { return FColCount; }
  void SetColCount(int32_t value);
  int32_t RowCount() const { return FRowCount; }
  void SetRowCount(int32_t value);
  int32_t FixedCols() const { return FFixedCols; }
  void SetFixedCols(int32_t value);
  int32_t FixedRows() const { return FFixedRows; }
  void SetFixedRows(int32_t value);

  // --- Cells: any position at or above zero, inside the counts or not ------
  std::string Cells(int32_t col, int32_t row) const;
  // The same text without a copy; valid until the cells next change.
  std::string_view CellView(int32_t col, int32_t row) const;
  void SetCells(int32_t col, int32_t row, std::string_view text);
  void ClearRow(int32_t row);

  // --- Sizes ----------------------------------------------------------------
  int32_t ColWidths(int32_t col) const;
  void SetColWidths(int32_t col, int32_t width);
  bool HasColWidthList() const { return FHasWidths; }
  int32_t DefaultColWidth() const { return FDefaultColWidth; }
  int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int32_t height);

  // --- Current cell, anchor and selected range ----------------------------
  TGridCoord Current() const { return FCurrent; }
  TGridCoord Anchor() const { return FAnchor; }
  // The rectangle that the current cell and the anchor span.
  TCellRange Selection() const;
  // Moves the current cell, kept inside the cells outside the headings.
  // With extend the anchor stays, so the selected range grows; otherwise
  // the selection collapses. An open editor closes when the cell moves.
  void MoveCurrent(int32_t col, int32_t row, bool extend = false);
  // The cell that Tab (or Shift+Tab, backwards) goes to from the current one.
  TGridCoord TabTarget(bool backwards) const;
  bool IsHeadingCell(int32_t col, int32_t row) const {
    return col < FFixedCols || row < FFixedRows;
  }

  // --- What the cell bytes mean as characters ----------------------------
  // The encoding of the text as loaded (LoadCellsFromText detects it); UTF-8
  // in a grid that no load has filled. Cells keep their bytes whatever it
  // is: measuring, drawing, the editor and the desktop's clipboard text
  // decode and encode with it.
  TTextEncoding Encoding() const { return FEncoding; }

  // --- Fitting column widths to their text (CellGridFit.cpp) -------------
  // The measurer is not owned; without one every text measures 0.
  void SetTextMeasurer(TTextMeasurer* measurer) { FMeasurer = measurer; }
  TTextMeasurer* TextMeasurer() const { return FMeasurer; }
  TTextExtent CellTextExtent(int32_t col, int32_t row) const;
  void FitColumnWidth(int32_t col);
  void FitColumnWidths();

  // --- Grid text (CellGridWrite.cpp, CellGridRead.cpp) ---------------------
  // Writes the range as grid text at the stream's position. The overload
  // without a stream creates one and hands it to the caller.
  void WriteCellsToStream(TMemoryStream& stream, char separator,
                          TCellRange range) const;
  std::unique_ptr<TMemoryStream> WriteCellsToStream(char separator,
                                                    TCellRange range) const;
  // Reads the whole stream into the range; a null stream does nothing.
  // Text that would reach past the last row or column raises
  // EGridLimitError before any cell is set.
  void ReadCellsFromStream(TMemoryStream* stream, char separator,
                           TCellRange range);
  // The same for text that is not in a stream (the clipboard's).
  void ReadCellsFromText(std::string_view bytes, char separator,
                         TCellRange range);
  // The range's grid text followed by one NUL, as the clipboard takes it,
  // built at its exact size. Raises std::bad_alloc when memory runs out.
  std::string GridTextBlock(char separator, TCellRange range) const;
  void SaveCellsToFile(const std::string& fileName) const;
  void LoadCellsFromFile(const std::string& fileName);
  // The two halves of LoadCellsFromFile, so that a caller can find out that a
  // file cannot be read before it changes anything: reading raises
  // EFOpenError (or EStreamError when memory runs out) and touches no cell.
  TTextBuffer ReadFileText(const std::string& fileName,
                           TProgress* progress = nullptr) const;
  // All or nothing: on any exception (EGridLimitError, EStreamError when
  // memory runs out, one from a view hook) the grid is as it was.
  void LoadCellsFromText(TTextBuffer text);

  // --- Clipboard (CellGridClipboard.cpp) ----------------------------------
  // The clipboard is not owned; without one copies reach nothing and pastes
  // read nothing.
  void SetClipboard(TClipboard* clipboard) { FClipboard = clipboard; }
  TClipboard* Clipboard() const { return FClipboard; }
  // True when the text reached the clipboard.
  bool CopyCellsToClipboard(char separator, TCellRange range) const;
  void PasteCellsFromClipboard(char separator, TCellRange range);
  void CopySelection();
  void CutSelection();
  void PasteSelection();
  bool StreamToClipboard(TMemoryStream& stream, TClipboardFormat format) const;
  void ClipboardToStream(TMemoryStream& stream, TClipboardFormat format) const;
  static void WriteStringToStream(TMemoryStream& stream, std::string_view text);

  // Where files are read and saved; not owned. The system's own unless set.
  void SetFileSystem(TFileSystem* fileSystem) { FFileSystem = fileSystem; }
  TFileSystem* FileSystem() const { return FFileSystem; }

  // Told how far loading, fitting and saving have come; not owned.
  void SetProgress(TProgress* progress) { FProgress = progress; }
  TProgress* Progress() const { return FProgress; }

  // Memory that the cell text takes, for measurements.
  size_t CellMemoryBytes() const { return FStore.MemoryBytes(); }

 protected:
  // --- View hooks: a control on screen implements them --------------------
  // The cell editor, if one is open, closes and leaves its text in its cell.
  virtual void ViewCloseEditor() {}
  // One cell's text changed (the editor reloads it unless it wrote it).
  virtual void ViewCellChanged(int32_t /*col*/, int32_t /*row*/) {}
  // Everything needs redrawing: fixed counts, selection or many cells.
  virtual void ViewInvalidateGrid() {}
  // Counts changed: keep the view inside the grid, update the scroll bars.
  virtual void ViewCountsChanged() {}
  // A column width changed: redraw, scroll bars, move an open editor.
  virtual void ViewColWidthsChanged() {}
  // The current cell moved or the selection changed; scroll to show it.
  virtual void ViewScrollToCurrent() {}
  // Back to the top-left corner of the grid.
  virtual void ViewScrollToTopLeft() {}
  // The cells' bytes stand for other characters now: redraw, reload.
  virtual void ViewEncodingChanged() {}

 private:
  friend class TGridSnapshot;

  void CheckIndex(int32_t index) const;
  void CountChanged(int32_t& currentIndex, int32_t count);
  void SetFixedCount(int32_t& fixed, int32_t value, int32_t count,
                     EInvalidGridOperation (*tooMany)());
  void SetCurrentAndAnchor(TGridCoord current, TGridCoord anchor);
  void SetEncoding(TTextEncoding encoding);
  int32_t FitWidthOf(std::string_view text, TCellFont font) const;
  // The same for text known to hold no line break (a cell of a loaded line).
  int32_t FitLineWidthOf(std::string_view line, TCellFont font) const;
  // Widens widths to what the row's cells inside the columns need.
  void FitRowOfCells(int32_t row, std::vector<int32_t>& widths) const;
  // Every column's width at once, one per column, as fitting found them.
  void SetFittedColWidths(std::vector<int32_t> widths);
  void ReadCellsFromBuffer(TTextBuffer text, char separator, TCellRange range);
  void ReadCellsCellByCell(std::string_view text, char separator,
                           TCellRange range);
  void ReadLinesAsRows(std::string_view text, uint64_t start);
  // Writes each row of the range again as one line of a new text that the
  // store keeps: row Top + i takes the cells of line i of `lines` (as far
  // as Right), or with no lines every cell of the range is emptied. False,
  // with nothing changed, when the range is too small to be worth it or
  // does not lie inside the grid; the caller then sets the cells one by one.
  // Raises EStreamError, with nothing changed, when memory runs out.
  bool RewriteRows(TCellRange range, std::optional<std::string_view> lines);
  void AppendRowText(std::string& out, int32_t row, int32_t left, int32_t right,
                     char separator) const;

  int32_t FColCount = 5;
  int32_t FRowCount = 5;
  int32_t FFixedCols = 1;
  int32_t FFixedRows = 1;
  int32_t FDefaultColWidth = 64;
  int32_t FDefaultRowHeight = 24;
  bool FHasWidths = false;
  std::vector<int32_t> FColWidths;
  TGridCoord FCurrent{1, 1};
  TGridCoord FAnchor{1, 1};
  TCellStore FStore;
  TTextEncoding FEncoding = TTextEncoding::Utf8;
  TTextMeasurer* FMeasurer = nullptr;
  TClipboard* FClipboard = nullptr;
  TProgress* FProgress = nullptr;
  TFileSystem* FFileSystem = &TFileSystem::Default();
};
