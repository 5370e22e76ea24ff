#pragma once
// TQtClipboard: the desktop clipboard for grid text. A block goes to the
// desktop as plain text (its bytes decoded in the grid's encoding) and,
// unchanged, under a private type of Kelvane's own, so that a copy and paste
// within Kelvane keeps exact bytes. Getting prefers the private type and
// otherwise encodes the desktop's plain text; a text that the encoding
// cannot hold is refused whole, as if the clipboard held none.
//
// A block handed over is kept as it is, the one copy of a large selection:
// Kelvane's own paste reads it in place, and each program that asks for it
// gets a copy of its own (decoded only then) for the time it takes it.

#include "grid/Clipboard.h"
#include "grid/TextEncoding.h"

class TQtClipboard : public TClipboard {
 public:
  // The private type under which blocks keep their exact bytes.
  static const char* const GridTextMimeType;

  // False when there is no GUI application (and so no clipboard).
  bool Open() override;
  void Close() override {}
  bool Put(TClipboardFormat format, const std::string& block) override;
  std::optional<std::string> Get(TClipboardFormat format) override;
  bool PutBlock(TClipboardFormat format, std::string&& block) override;
  std::optional<TClipboardText> GetText(TClipboardFormat format) override;

  // The encoding of the grid's text, in which the desktop's text is read
  // and written.
  void SetEncoding(TTextEncoding encoding) { FEncoding = encoding; }
  // The character of the desktop's text for which the last Get refused it;
  // 0 when it refused nothing.
  char32_t Refused() const { return FRefused; }

 private:
  TTextEncoding FEncoding = TTextEncoding::Utf8;
  char32_t FRefused = 0;
  // The block that PutBlock hands to Put, which takes it instead of a copy.
  std::string* FHandedOver = nullptr;
};
