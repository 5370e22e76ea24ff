// TSheetGrid: cell bytes as the characters they stand for. Every cell is
// drawn and edited through DecodedText; every edited or pasted text becomes
// bytes through EncodedText, which refuses what the grid's encoding cannot
// hold instead of replacing it.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "sheet/CellTextCodec.h"
#include "sheet/QtClipboard.h"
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
  // The code too: the font may have no glyph for the character.
  const QString code =
      QStringLiteral("%1").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper();
  const QString message =
      QStringLiteral(
          "\u201C%1\u201D (U+%2) cannot be stored in this "
          "file's encoding, %3.")
          .arg(QString::fromUcs4(&ch, 1), code,
               QString::fromLatin1(TextEncoding::Name(Encoding())));
  if (!FRefusalTip) {
    FRefusalTip = new QLabel(viewport());
    FRefusalTip->setObjectName(QStringLiteral("RefusalTip"));
    FRefusalTip->setTextFormat(Qt::PlainText);
    FRefusalTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    FRefusalTip->setFrameStyle(QFrame::Box | QFrame::Plain);
    FRefusalTip->setMargin(3);
    FRefusalTip->setAutoFillBackground(true);
    FRefusalTip->setBackgroundRole(QPalette::ToolTipBase);
    FRefusalTip->setForegroundRole(QPalette::ToolTipText);
    FRefusalTimer = new QTimer(this);
    FRefusalTimer->setSingleShot(true);
    FRefusalTimer->setInterval(5000);
    connect(FRefusalTimer, &QTimer::timeout, this, [this] { HideRefusal(); });
  }
  FRefusalTip->setText(message);
  FRefusalTip->adjustSize();
  // Below the current cell, or above it when there is no room below.
  const TGridCoord current = Current();
  const QRect cell = CellRect(current.Col, current.Row).value_or(QRect());
  const QSize size = FRefusalTip->size();
  int y = cell.bottom() + 2;
  if (y + size.height() > viewport()->height())
    y = std::max(0, cell.top() - size.height() - 1);
  const int x = std::clamp(cell.left(), 0,
                           std::max(0, viewport()->width() - size.width()));
  FRefusalTip->move(x, y);
  FRefusalTip->show();
  FRefusalTip->raise();
  FRefusalTimer->start();
}

void TSheetGrid::HideRefusal() {
  if (FRefusalTip) FRefusalTip->hide();
}

void TSheetGrid::ViewEncodingChanged() {
  FQtClipboard->SetEncoding(Encoding());
  RequestUpdate();
  if (EditorMode() && !FEditorWriting) ReselectEditor();
}
