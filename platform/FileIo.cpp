/*
 * Loops over partial reads and writes until every byte has moved, retrying EINTR and turning a
 * call that moves nothing, yet reports no error, into EIO so the loop cannot spin.
 */
#include "platform/FileIo.h"

#include <cerrno>

int ReadFully(TReadableFile& file, uint64_t offset, char* data, size_t size) {
  while (size > 0) {
    TIoResult read = file.ReadAt(offset, data, size);
    if (read.Error == EINTR) continue;
    if (read.Error != 0) return read.Error;
    if (read.Bytes == 0) return EIO;  // the file shrank meanwhile
    // Offset and pointer advance together, so asking 10 bytes and getting 4 asks the remaining 6
    // at offset + 4.
    offset += read.Bytes;
    data += read.Bytes;
    size -= read.Bytes;
  }
  return 0;
}

int WriteAll(TWritableFile& file, const char* data, size_t size) {
  while (size > 0) {
    TIoResult written = file.Write(data, size);
    if (written.Error == EINTR) continue;
    if (written.Error != 0) return written.Error;
    if (written.Bytes == 0) return EIO;
    data += written.Bytes;
    size -= written.Bytes;
  }
  return 0;
}
