#ifndef KELVANE_PROGPATH_PEVERSIONRESOURCE_H
#define KELVANE_PROGPATH_PEVERSIONRESOURCE_H

#include <cstdint>
#include <vector>

#include "progpath/ByteSource.h"

// The version resource of a 32- or 64-bit PE image (type 16, name 1, its
// first language), at most kMaxVersionRecordSize bytes of it. Empty when the
// source is not a PE image, has no such resource, or its resource tree leads
// outside the source.
std::vector<std::uint8_t> ReadPeVersionResource(const TByteSource& source);

#endif
