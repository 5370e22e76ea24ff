#pragma once
// Replaces a file without ever leaving it half written: the bytes go to a
// temporary file in the target's folder, which is flushed to disk and then
// renamed over the target. A symbolic link is followed, so the file it points
// to is replaced and the link stays; the target's permission bits are kept.
// Until Commit succeeds the target is untouched, and a writer destroyed
// without a commit removes its temporary file.

#include <memory>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

class TSafeFileWriter {
 public:
  // Raises EFCreateError when the target may not be written or no temporary
  // file can be made beside it. "fileSystem" must outlive the writer.
  explicit TSafeFileWriter(const std::string& fileName,
                           TFileSystem& fileSystem = TFileSystem::Default());
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Raises EWriteError when not every byte could be written (disk full,
  // file size limit).
  void Write(std::string_view bytes);
  // Raises EWriteError when flushing or renaming fails.
  void Commit();

  const std::string& TemporaryPath() const { return FTempPath; }

 private:
  void Discard();

  TFileSystem& FFileSystem;
  std::string FFileName;
  std::string FTarget;
  std::string FTempPath;
  std::unique_ptr<TWritableFile> FFile;
  size_t FWritten = 0;  // bytes written so far
  size_t FFlushed = 0;  // bytes already sent on to the disk
};
