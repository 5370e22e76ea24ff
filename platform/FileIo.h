#pragma once
// Whole reads and writes over a TFileSystem's files, which may move fewer
// bytes a call than asked and may be interrupted.

#include <cstddef>
#include <cstdint>

#include "platform/FileSystem.h"

// Reads exactly `size` bytes at `offset`, retrying short and interrupted
// reads. Returns 0, the system's error, or EIO when the file ends first.
int ReadFully(TReadableFile& file, uint64_t offset, char* data, size_t size);

// Writes every byte, retrying short and interrupted writes. Returns 0, the
// system's error, or EIO when the system takes no byte and gives no error.
int WriteAll(TWritableFile& file, const char* data, size_t size);
