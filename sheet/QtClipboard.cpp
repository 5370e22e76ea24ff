#include "sheet/QtClipboard.h"

#include <QByteArrayView>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

#include "sheet/CellTextCodec.h"

const char* const TQtClipboard::GridTextMimeType =
    "application/x-kelvane-grid-text";

namespace {

const char* const PlainText = "text/plain";

QClipboard* DesktopClipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
             ? QGuiApplication::clipboard()
             : nullptr;
}

// A block on the desktop clipboard, kept as the grid wrote it, with the
// encoding of that grid. What the desktop asks for is made when it asks: a
// program may keep what it got after this data is gone, so it gets bytes of
// its own.
class TGridTextMimeData : public QMimeData {
 public:
  TGridTextMimeData(std::string block, TTextEncoding encoding)
      : FBlock(std::make_shared<const std::string>(std::move(block))),
        FEncoding(encoding) {}

  // The text without the block's NUL, valid for as long as it is held.
  TClipboardText Text() const {
    std::string_view bytes(*FBlock);
    if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    return {bytes, FBlock};
  }

  QStringList formats() const override {
    return {PlainText, TQtClipboard::GridTextMimeType};
  }
  bool hasFormat(const QString& type) const override {
    return type == PlainText || type == TQtClipboard::GridTextMimeType;
  }

 protected:
  QVariant retrieveData(const QString& type,
                        QMetaType preferred) const override {
    if (!hasFormat(type)) return {};
    std::string_view bytes = Text().Bytes;
    QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (type == PlainText) {
      // The desktop's text is UTF-8: valid UTF-8 of a UTF-8 grid goes as it
      // is, anything else decoded.
      if (preferred.id() == QMetaType::QString)
        return CellTextCodec::Decoded(bytes, FEncoding);
      if (FEncoding != TTextEncoding::Utf8 || !view.isValidUtf8())
        return CellTextCodec::Decoded(bytes, FEncoding).toUtf8();
    }
    return view.toByteArray();
  }

 private:
  std::shared_ptr<const std::string> FBlock;
  TTextEncoding FEncoding;
};

}  // namespace

bool TQtClipboard::Open() { return DesktopClipboard() != nullptr; }

bool TQtClipboard::Put(TClipboardFormat, const std::string& block) {
  QClipboard* clipboard = DesktopClipboard();
  if (!clipboard) return false;
  // A block handed over is kept as it is; any other is copied.
  std::string bytes = &block == FHandedOver ? std::move(*FHandedOver) : block;
  clipboard->setMimeData(new TGridTextMimeData(std::move(bytes), FEncoding));
  return true;
}

bool TQtClipboard::PutBlock(TClipboardFormat format, std::string&& block) {
  // Through Put, which a clipboard that refuses blocks overrides; it takes
  // this block over instead of copying it.
  FHandedOver = &block;
  struct TForget {
    std::string*& Slot;
    ~TForget() { Slot = nullptr; }
  } forget{FHandedOver};
  return Put(format, block);
}

std::optional<TClipboardText> TQtClipboard::GetText(TClipboardFormat) {
  FRefused = 0;
  QClipboard* clipboard = DesktopClipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return std::nullopt;
  if (auto* own = dynamic_cast<const TGridTextMimeData*>(data))
    return own->Text();
  if (data->hasFormat(GridTextMimeType)) {
    auto bytes =
        std::make_shared<const QByteArray>(data->data(GridTextMimeType));
    return TClipboardText{std::string_view(bytes->constData(),
                                           static_cast<size_t>(bytes->size())),
                          bytes};
  }
  if (!data->hasText()) return std::nullopt;
  std::optional<std::string> bytes =
      CellTextCodec::Encoded(data->text(), FEncoding, &FRefused);
  if (!bytes) return std::nullopt;
  auto owner = std::make_shared<const std::string>(std::move(*bytes));
  return TClipboardText{*owner, owner};
}

std::optional<std::string> TQtClipboard::Get(TClipboardFormat format) {
  std::optional<TClipboardText> text = GetText(format);
  if (!text) return std::nullopt;
  std::string block;
  block.reserve(text->Bytes.size() + 1);
  block.append(text->Bytes);
  block.push_back('\0');
  return block;
}
