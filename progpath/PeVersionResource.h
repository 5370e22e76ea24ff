#pragma once

#include <cstdint>
#include <vector>

#include "progpath/ByteSource.h"

// The version resource of a 32- or 64-bit PE image (type 16, name 1, its
// first language), at most MaxVersionRecordSize bytes of it. Empty when the
// source is not a PE image, has no such resource, or its resource tree leads
// outside the source.
std::vector<uint8_t> ReadPeVersionResource(const TByteSource& source);
