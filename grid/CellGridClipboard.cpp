// The clipboard transfers of TCellGrid: grid text to and from the system
// clipboard, and the selection's copy, cut and paste built on them.

#include <algorithm>
#include <optional>
#include <stdexcept>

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
  return FClipboard->PutBlock(format, std::move(block));
}

void TCellGrid::ClipboardToStream(TMemoryStream& stream,
                                  TClipboardFormat format) const {
  TClipboardSession session(FClipboard);
  if (!session.IsOpen()) return;
  stream.Seek(0);
  std::optional<TClipboardText> text = FClipboard->GetText(format);
  if (!text) return;
  for (size_t at = 0; at < text->Bytes.size(); at += ClipboardPiece)
    stream.Write(text->Bytes.substr(at, ClipboardPiece));
}

bool TCellGrid::CopyCellsToClipboard(char separator, TCellRange range) const {
  // The text is written straight into the block that the clipboard then
  // keeps: no stream and no second copy of a large selection. It is written
  // before the clipboard is opened, which is held only for the handing over.
  if (!FClipboard) return false;
  std::string block;
  try {
    block = GridTextBlock(separator, range);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  TClipboardSession session(FClipboard);
  if (!session.IsOpen()) return false;
  return FClipboard->PutBlock(TClipboardFormat::CF_TEXT, std::move(block));
}

void TCellGrid::PasteCellsFromClipboard(char separator, TCellRange range) {
  // Read where the clipboard holds the text, once it is closed again.
  std::optional<TClipboardText> text;
  {
    TClipboardSession session(FClipboard);
    if (!session.IsOpen()) return;
    text = FClipboard->GetText(TClipboardFormat::CF_TEXT);
  }
  if (text) ReadCellsFromText(text->Bytes, separator, range);
}

void TCellGrid::CopySelection() {
  CopyCellsToClipboard(GridText::Tab, Selection());
}

void TCellGrid::CutSelection() {
  TCellRange range = Selection().WidenedForWriter(FColCount, FRowCount);
  // Cells are emptied only once their text is safely on the clipboard.
  if (!CopyCellsToClipboard(GridText::Tab, range)) return;
  if (RewriteRows(range, std::nullopt)) return;
  for (int32_t row = range.Top; row <= range.Bottom; ++row)
    for (int32_t col = range.Left; col <= range.Right; ++col)
      SetCells(col, row, "");
}

void TCellGrid::PasteSelection() {
  PasteCellsFromClipboard(GridText::Tab, Selection());
}
