// The clipboard transfers of TCellGrid: grid text to and from the system
// clipboard, and the selection's copy, cut and paste built on them.

#include <algorithm>

#include "grid/CellGrid.h"

namespace {

constexpr size_t ClipboardPiece = 0x8000;

class TClipboardSession {
 public:
  explicit TClipboardSession(TClipboard* clipboard)
      : FClipboard(clipboard), FOpen(clipboard && clipboard->Open()) {}
  ~TClipboardSession() {
    if (FOpen) FClipboard->Close();
  }
  bool IsOpen() const { return FOpen; }

 private:
  TClipboard* FClipboard;
  bool FOpen;
};

}  // namespace

bool TCellGrid::StreamToClipboard(TMemoryStream& stream,
                                  TClipboardFormat format) const {
  TClipboardSession session(FClipboard);
  if (!session.IsOpen()) return false;
  size_t n = stream.Size();
  stream.Seek(0);
  std::string block;
  try {
    block.assign(n + 1, '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t copied = 0;
  while (copied < n) {
    size_t got =
        stream.Read(&block[copied], std::min(ClipboardPiece, n - copied));
    if (got == 0) break;
    copied += got;
  }
  block.resize(copied + 1);  // the NUL right after the last byte copied
  return FClipboard->Put(format, block);
}

void TCellGrid::ClipboardToStream(TMemoryStream& stream,
                                  TClipboardFormat format) const {
  TClipboardSession session(FClipboard);
  if (!session.IsOpen()) return;
  stream.Seek(0);
  std::optional<std::string> block = FClipboard->Get(format);
  if (!block || block->empty()) return;
  std::string_view bytes(*block);
  bytes.remove_suffix(1);
  for (size_t at = 0; at < bytes.size(); at += ClipboardPiece)
    stream.Write(bytes.substr(at, ClipboardPiece));
}

bool TCellGrid::CopyCellsToClipboard(char separator, TCellRange range) const {
  TMemoryStream stream;
  WriteCellsToStream(stream, separator, range);
  return StreamToClipboard(stream, TClipboardFormat::CF_TEXT);
}

void TCellGrid::PasteCellsFromClipboard(char separator, TCellRange range) {
  TMemoryStream stream;
  ClipboardToStream(stream, TClipboardFormat::CF_TEXT);
  ReadCellsFromStream(&stream, separator, range);
}

void TCellGrid::CopySelection() {
  CopyCellsToClipboard(GridText::Tab, Selection());
}

void TCellGrid::CutSelection() {
  TCellRange range = Selection().WidenedForWriter(FColCount, FRowCount);
  // Cells are emptied only once their text is safely on the clipboard.
  if (!CopyCellsToClipboard(GridText::Tab, range)) return;
  for (int32_t row = range.Top; row <= range.Bottom; ++row)
    for (int32_t col = range.Left; col <= range.Right; ++col)
      SetCells(col, row, "");
}

void TCellGrid::PasteSelection() {
  PasteCellsFromClipboard(GridText::Tab, Selection());
}
