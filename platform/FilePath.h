#pragma once
// How this system writes a path: where its folder ends and its name begins.
// POSIX cuts at '/'. Windows cuts at '\' and '/', and keeps a drive ("C:")
// or a root ("C:\", "\") whole, as a folder of its own.

#include <string>

// Whether the byte separates folders in a path.
bool IsPathSeparator(char c);

// The folder that holds what the path names: "." for a bare name, the root
// itself for a name in the root.
std::string FolderOfPath(const std::string& path);

// The last part of the path, after its folder.
std::string NameOfPath(const std::string& path);

// The path of `name` within `folder`.
std::string PathInFolder(const std::string& folder, const std::string& name);

// Whether the path names the same place from any current folder (a link's
// target that is not, is taken within the link's folder).
bool IsAbsolutePath(const std::string& path);
