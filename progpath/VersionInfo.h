#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "progpath/ByteSource.h"

// The version record of an executable: a PE image's version resource, or the
// version section of an ELF file. Read VerQueryValue (VersionRecord.h) on it.

// The record that "source" carries, cut to its root's length; empty when it
// carries none.
std::vector<uint8_t> LoadVersionRecord(const TByteSource& source);

// The size of the record of the file at "path"; 0 when it has none or is not
// a readable regular file (a folder, a missing file, the empty path).
uint32_t FileVersionInfoSize(const std::string& path);

// Copies the record of the file at "path" into "block", as much of it as
// fits; false when the file has no record.
bool FileVersionInfo(const std::string& path, std::vector<uint8_t>& block);
