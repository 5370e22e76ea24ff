#pragma once
// Reading a whole file into memory, as the first half of loading it.

#include <string>

#include "grid/Progress.h"
#include "grid/TextBuffer.h"
#include "platform/FileSystem.h"

// The bytes of a plain file, read whole; a file that grows while it is read
// is read to its new end. Raises EFOpenError when the name is no plain file
// or cannot be read, EStreamError when memory runs out.
//
// Threads: a large file is read in two halves at once, the second on a
// worker thread (TWorker) that only copies bytes into its half of the buffer.
// The progress is told from the calling thread only, while the worker runs,
// so a report must not touch the buffer or anything else that the read uses.
// What either half raises (a report included) passes on after both ended;
// when no thread can start, the second half is read after the first.
TTextBuffer ReadFileText(const std::string& fileName,
                         TProgress* progress = nullptr,
                         TFileSystem& fileSystem = TFileSystem::Default());
