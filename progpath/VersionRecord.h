#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A version record is a tree of nodes: a 16-bit length, a 16-bit value
// length, a 16-bit type (1 for text), a NUL-ended UTF-16 name, then the value
// and the children, each at a four-byte boundary from the record's start. The
// root is named "VS_VERSION_INFO". Every read below stays inside the given
// bytes and inside the node that holds it; a node that runs past its parent
// is cut at the parent's end.

// The type field of a node: its value is text, or raw bytes.
constexpr uint16_t VersionBinaryType = 0;
constexpr uint16_t VersionTextType = 1;

// The root's length field is 16 bits wide, so no record is longer.
constexpr size_t MaxVersionRecordSize = 0xFFFF;

struct TVersionValue {
  // A text value as UTF-8, ended at its first NUL (empty when it has none);
  // any other value as its raw bytes.
  std::string Bytes;
  bool IsText = false;
};

// The length of the record at the start of "data": its root's length, cut at
// "size"; 0 when "data" does not start with a root named "VS_VERSION_INFO".
size_t VersionRecordLength(const uint8_t* data, size_t size);

// Finds "key", names separated by backslashes and matched without regard to
// ASCII case, by walking down from the root; "\" names the root itself.
// Returns false when a name is not found on the way.
bool VerQueryValue(const uint8_t* data, size_t size, const std::string& key,
                   TVersionValue& value);
bool VerQueryValue(const std::vector<uint8_t>& block, const std::string& key,
                   TVersionValue& value);
