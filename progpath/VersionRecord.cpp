#include "progpath/VersionRecord.h"

#include <algorithm>

#include "progpath/ByteOrder.h"
#include "progpath/Utf16.h"

namespace {

constexpr size_t HeaderSize = 6;

struct TNode {
  size_t End;  // already cut at the parent's end
  uint16_t ValueLength;
  uint16_t Type;
  std::u16string Name;
  size_t ValueBegin;
  size_t ChildrenBegin;
};

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// Reads 16-bit units from "begin" up to the first NUL unit before "end", and
// sets "next" past that NUL; false when there is none.
bool ReadString16(const uint8_t* data, size_t begin, size_t end,
                  std::u16string& text, size_t& next) {
  text.clear();
  for (size_t p = begin; end >= 2 && p <= end - 2; p += 2) {
    char16_t unit = ReadLe16(data + p);
    if (unit == 0) {
      next = p + 2;
      return true;
    }
    text += unit;
  }
  return false;
}

bool ParseNode(const uint8_t* data, size_t begin, size_t limit, TNode& node) {
  if (begin > limit || limit - begin < HeaderSize) return false;
  uint16_t length = ReadLe16(data + begin);
  if (length < HeaderSize) return false;
  node.End = std::min(limit, begin + length);
  node.ValueLength = ReadLe16(data + begin + 2);
  node.Type = ReadLe16(data + begin + 4);
  size_t afterName;
  if (!ReadString16(data, begin + HeaderSize, node.End, node.Name, afterName))
    return false;
  // A text value's length counts 16-bit units, any other's bytes.
  size_t valueBytes = node.Type == VersionTextType
                          ? node.ValueLength * size_t{2}
                          : node.ValueLength;
  node.ValueBegin = std::min(Align4(afterName), node.End);
  node.ChildrenBegin = std::min(Align4(node.ValueBegin + valueBytes), node.End);
  return true;
}

bool SameName(const std::u16string& nodeName, const std::string& name) {
  std::string utf8 = Utf16ToUtf8(nodeName);
  auto lower = [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
  };
  return std::equal(utf8.begin(), utf8.end(), name.begin(), name.end(),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

bool FindChild(const uint8_t* data, const TNode& parent,
               const std::string& name, TNode& child) {
  size_t p = parent.ChildrenBegin;
  while (ParseNode(data, p, parent.End, child)) {
    if (SameName(child.Name, name)) return true;
    p = Align4(child.End);  // End > p, so the walk always moves on
  }
  return false;
}

void TakeValue(const uint8_t* data, const TNode& node, TVersionValue& value) {
  value.IsText = node.Type == VersionTextType;
  value.Bytes.clear();
  if (value.IsText) {
    // Tools disagree on whether a text's length counts its NUL, or counts
    // bytes: read to the first NUL inside the node. A length of 0 (as in a
    // block of strings) means no text.
    std::u16string text;
    size_t next;
    if (node.ValueLength > 0 &&
        ReadString16(data, node.ValueBegin, node.End, text, next))
      value.Bytes = Utf16ToUtf8(text);
  } else {
    size_t end = std::min(node.End, node.ValueBegin + node.ValueLength);
    value.Bytes.assign(data + node.ValueBegin, data + end);
  }
}

}  // namespace

size_t VersionRecordLength(const uint8_t* data, size_t size) {
  TNode root;
  if (!ParseNode(data, 0, std::min(size, MaxVersionRecordSize), root) ||
      root.Name != u"VS_VERSION_INFO")
    return 0;
  return root.End;
}

bool VerQueryValue(const uint8_t* data, size_t size, const std::string& key,
                   TVersionValue& value) {
  TNode node;
  if (!ParseNode(data, 0, size, node)) return false;
  size_t begin = 0;
  while (begin <= key.size()) {
    size_t end = std::min(key.find('\\', begin), key.size());
    std::string name = key.substr(begin, end - begin);
    if (!name.empty()) {
      TNode child;
      if (!FindChild(data, node, name, child)) return false;
      node = child;
    }
    begin = end + 1;
  }
  TakeValue(data, node, value);
  return true;
}

bool VerQueryValue(const std::vector<uint8_t>& block, const std::string& key,
                   TVersionValue& value) {
  return VerQueryValue(block.data(), block.size(), key, value);
}
