#pragma once
// The system clipboard as grid text sees it: it can be opened (or not),
// given one block of bytes, and asked for the block it holds.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class TClipboardFormat { CF_TEXT = 1 };

// A clipboard's text as it holds it, without a copy: Bytes (the block
// without its NUL) stay valid while Owner lives, whatever the clipboard
// takes meanwhile.
struct TClipboardText {
  std::string_view Bytes;
  std::shared_ptr<const void> Owner;
};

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

  // The same as Put for a block that the caller hands over, so that the
  // clipboard may keep it instead of a copy of it. Whatever the clipboard
  // does, it goes through Put, which decides whether the block is taken.
  virtual bool PutBlock(TClipboardFormat format, std::string&& block) {
    return Put(format, block);
  }
  // The same as Get, without a copy where the clipboard can give one.
  virtual std::optional<TClipboardText> GetText(TClipboardFormat format) {
    std::optional<std::string> block = Get(format);
    if (!block) return std::nullopt;
    auto owner = std::make_shared<const std::string>(std::move(*block));
    std::string_view bytes(*owner);
    if (!bytes.empty()) bytes.remove_suffix(1);  // the NUL
    return TClipboardText{bytes, owner};
  }
};
