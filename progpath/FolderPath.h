#pragma once

#include <string>

// How a platform writes folders.
struct TPathStyle {
  // Bytes that the folder cut may end a folder after.
  std::string CutChars;
  // The byte that the parent scan looks for and that derived folders end with.
  char Delimiter;
  // In a double-byte code page, tells the first byte of a two-byte character;
  // null where every character is one byte or no trail byte can be a
  // delimiter (as in UTF-8).
  bool (*IsLeadByte)(unsigned char) = nullptr;
};

// Folders of this platform: cut at '/' on POSIX; at '\' or ':' on Windows,
// where derived folders end in '\'.
TPathStyle NativePathStyle();

// The path up to and including its last cut character that is not the trail
// byte of a two-byte character; empty when there is none.
std::string FolderCut(const std::string& path, const TPathStyle& style);

// The parent of "folder" (which ends in a delimiter): everything before the
// last delimiter that precedes its final byte, followed by a delimiter; a
// lone delimiter when there is none. Bytes are compared one by one, with no
// trail-byte rule.
std::string ParentScan(const std::string& folder, const TPathStyle& style);
