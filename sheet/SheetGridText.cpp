// TSheetGrid: cell bytes as the characters they stand for. Every cell is
// drawn and edited through DecodedText; every edited or pasted text becomes
// bytes through EncodedText, which refuses what the grid's encoding cannot
// hold instead of replacing it.

#include <QApplication>
#include <QToolTip>

#include "sheet/CellTextCodec.h"
#include "sheet/QtClipboard.h"
#include "sheet/SheetCellEdit.h"
#include "sheet/SheetGrid.h"

QString TSheetGrid::DecodedCellText(int32_t col, int32_t row) const {
  return DecodedText(CellView(col, row));
}

QString TSheetGrid::DecodedText(std::string_view bytes) const {
  return CellTextCodec::Decoded(bytes, Encoding());
}

std::optional<std::string> TSheetGrid::EncodedText(QStringView text) {
  char32_t refused = 0;
  std::optional<std::string> bytes =
      CellTextCodec::Encoded(text, Encoding(), &refused);
  if (!bytes) ShowRefusal(refused);
  return bytes;
}

bool TSheetGrid::AcceptsText(QStringView text) {
  return EncodedText(text).has_value();
}

void TSheetGrid::ShowRefusal(char32_t ch) {
  QApplication::beep();
  const QString message =
      QStringLiteral(
          "\u201C%1\u201D cannot be stored in this file's "
          "encoding, %2.")
          .arg(QString::fromUcs4(&ch, 1),
               QString::fromLatin1(TextEncoding::Name(Encoding())));
  const TGridCoord current = Current();
  const std::optional<QRect> cell = CellRect(current.Col, current.Row);
  const QPoint at = cell ? cell->bottomLeft() : QPoint(0, 0);
  QToolTip::showText(viewport()->mapToGlobal(at), message, viewport());
}

void TSheetGrid::ViewEncodingChanged() {
  FQtClipboard->SetEncoding(Encoding());
  RequestUpdate();
  if (EditorMode() && !FEditorWriting) ReselectEditor();
}
