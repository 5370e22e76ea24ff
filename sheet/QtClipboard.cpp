#include "sheet/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

const char* const TQtClipboard::GridTextMimeType =
    "application/x-kelvane-grid-text";

namespace {
QClipboard* DesktopClipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
             ? QGuiApplication::clipboard()
             : nullptr;
}
}  // namespace

bool TQtClipboard::Open() { return DesktopClipboard() != nullptr; }

bool TQtClipboard::Put(TClipboardFormat, const std::string& block) {
  QClipboard* clipboard = DesktopClipboard();
  if (!clipboard) return false;
  // The block ends in its NUL; neither the desktop's text nor ours holds it.
  qsizetype size = static_cast<qsizetype>(block.size());
  if (size > 0 && block.back() == '\0') --size;
  QByteArray bytes(block.data(), size);
  auto* data = new QMimeData;
  data->setText(QString::fromUtf8(bytes));
  data->setData(GridTextMimeType, bytes);
  clipboard->setMimeData(data);
  return true;
}

std::optional<std::string> TQtClipboard::Get(TClipboardFormat) {
  QClipboard* clipboard = DesktopClipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return std::nullopt;
  QByteArray bytes;
  if (data->hasFormat(GridTextMimeType))
    bytes = data->data(GridTextMimeType);
  else if (data->hasText())
    bytes = data->text().toUtf8();
  else
    return std::nullopt;
  std::string block(bytes.constData(), static_cast<size_t>(bytes.size()));
  block.push_back('\0');
  return block;
}
