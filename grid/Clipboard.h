#pragma once
// The system clipboard as grid text sees it: it can be opened (or not),
// given one block of bytes, and asked for the block it holds.

#include <optional>
#include <string>

enum class TClipboardFormat { CF_TEXT = 1 };

class TClipboard {
 public:
  virtual ~TClipboard() = default;
  // False when another program holds the clipboard or it cannot be reached.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Replaces the clipboard's contents with the block (which ends in its NUL).
  // False when the block did not reach the clipboard.
  virtual bool Put(TClipboardFormat format, const std::string& block) = 0;
  // The block held in that format, NUL included; nothing when there is none.
  virtual std::optional<std::string> Get(TClipboardFormat format) = 0;
};
