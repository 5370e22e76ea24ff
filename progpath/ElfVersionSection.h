#pragma once

#include <cstdint>
#include <vector>

#include "progpath/ByteSource.h"

// The section in which a Linux executable carries its version record.
constexpr char VersionSectionName[] = ".kelvane_version";

// The contents of that section of a little-endian 32- or 64-bit ELF file, at
// most MaxVersionRecordSize bytes of it. Empty when the source is no such
// file, has no such section, or its section table leads outside the source.
std::vector<uint8_t> ReadElfVersionSection(const TByteSource& source);
