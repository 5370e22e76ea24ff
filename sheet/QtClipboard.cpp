#include "sheet/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "sheet/CellTextCodec.h"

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
  data->setText(CellTextCodec::Decoded(
      std::string_view(bytes.constData(), static_cast<size_t>(size)),
      FEncoding));
  data->setData(GridTextMimeType, bytes);
  clipboard->setMimeData(data);
  return true;
}

std::optional<std::string> TQtClipboard::Get(TClipboardFormat) {
  FRefused = 0;
  QClipboard* clipboard = DesktopClipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return std::nullopt;
  std::string block;
  if (data->hasFormat(GridTextMimeType)) {
    QByteArray bytes = data->data(GridTextMimeType);
    block.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  } else if (data->hasText()) {
    std::optional<std::string> bytes =
        CellTextCodec::Encoded(data->text(), FEncoding, &FRefused);
    if (!bytes) return std::nullopt;
    block = std::move(*bytes);
  } else {
    return std::nullopt;
  }
  block.push_back('\0');
  return block;
}
