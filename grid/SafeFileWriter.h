#pragma once
// Replaces a file without ever leaving it half written, and without changing
// what the file is besides its bytes: its owner, group, permission bits,
// access list, every name it has, and the links that lead to it.
//
// Usually the bytes go to a temporary file beside the target, which is
// flushed to disk and renamed over the target. When a new file in the
// target's place would lose something of it (an owner or a group that this
// user may not give, another name of the same file, an access list), the
// target is written in place instead: first a complete copy of its old bytes
// is made beside it and flushed, then the new bytes go over the old ones and
// are flushed, and the copy is removed. A failure midway puts the old bytes
// back from the copy.
//
// Links are followed so that the link stays, but in a shared folder (one
// that everyone may write to and only owners delete from) only a link of
// this user or of the folder's owner; there, a file of another user is
// refused too. A target that may not be written is refused as "cannot
// create" and left untouched. The saved file never carries the setuid,
// setgid or sticky bit.
//
// Names beside the target: ".NAME.kelvane-XXXXXX" is the temporary file of
// a save. A process that is killed while saving leaves it behind; the next
// save of the same target that succeeds removes every such file that no save
// still holds open. ".NAME.kelvane-old-XXXXXX" is the copy of the old bytes
// of a save in place; it is always complete, and stays only when the process
// was killed before the save ended. When the target then holds neither the
// old text nor the new one, this copy holds the old text: it is never removed
// by a later save. Both shorten NAME where the name would grow too long.
//
// The program ignores SIGXFSZ at start-up, so that a write past the file
// size limit fails here with an error instead of ending the process.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

class TSafeFileWriter {
 public:
  // Raises EFCreateError when the target may not be written or no file can
  // be made beside it, EWriteError when the copy of the old bytes fails.
  // "fileSystem" must outlive the writer.
  explicit TSafeFileWriter(const std::string& fileName,
                           TFileSystem& fileSystem = TFileSystem::Default());
  // Without a commit: removes the temporary file, or puts the old bytes back.
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Raises EWriteError when not every byte could be written (disk full,
  // file size limit).
  void Write(std::string_view bytes);
  // Raises EWriteError when flushing, cutting or renaming fails.
  void Commit();

 private:
  bool RenameKeepsAll(const TFileInfo& target, bool& groupKept);
  void BeginInPlace(const TFileInfo& target, bool groupKept);
  bool PutBackOldBytes();
  void Discard();
  void RemoveLeftovers();

  TFileSystem& FFileSystem;
  std::string FFileName;  // as the user gave it, for errors
  std::string FFolder;    // of the file that the links lead to
  std::string FName;      // of that file within its folder
  std::vector<std::string> FTemporaryPrefixes;  // longest first
  std::string FTempPath;  // the temporary file while it has this name
  std::string FCopyPath;  // the copy of the old bytes while writing in place
  std::unique_ptr<TWritableFile> FFile;  // the temporary file or the target
  uint32_t FOldMode = 0;
  bool FModeChanged = false;  // in place, set-id bits dropped
  size_t FWritten = 0;        // bytes written so far
  size_t FFlushed = 0;        // bytes already sent on to the disk
};
