#pragma once
// TQtClipboard: the desktop clipboard for grid text. A block goes to the
// desktop as plain text (its bytes read as UTF-8) and, unchanged, under a
// private type of Kelvane's own, so that cell bytes which are not UTF-8
// survive a copy and paste within Kelvane. Getting prefers the private type
// and otherwise takes the desktop's plain text as UTF-8.

#include "grid/Clipboard.h"

class TQtClipboard : public TClipboard {
 public:
  // The private type under which blocks keep their exact bytes.
  static const char* const GridTextMimeType;

  // False when there is no GUI application (and so no clipboard).
  bool Open() override;
  void Close() override {}
  bool Put(TClipboardFormat format, const std::string& block) override;
  std::optional<std::string> Get(TClipboardFormat format) override;
};
