#include "grid/SafeFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "grid/GridErrors.h"
#include "platform/FileIo.h"
#include "platform/FilePath.h"

namespace {

constexpr size_t FlushPiece = size_t(8) << 20;
constexpr size_t CopyPiece = size_t(1) << 20;
// The longest name, in bytes, that the common file systems take.
constexpr size_t MaxName = 255;
const std::string TemporaryMark = ".kelvane-";
const std::string CopyMark = ".kelvane-old-";
constexpr size_t Letters = TFileSystem::TemporaryLetters;

// What stands for the target's name in the names beside it: the name, or,
// where a name of at most `limit` bytes could not hold it, its start (not
// cut inside a UTF-8 character) and a hash of the whole name.
std::string StemOf(const std::string& name, size_t limit) {
  const size_t added = 1 + CopyMark.size() + Letters;
  if (name.size() + added <= limit) return name;
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  char tail[10];
  std::snprintf(tail, sizeof tail, "~%08x", hash);
  size_t keep = limit > added + 9 ? limit - added - 9 : 0;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  return name.substr(0, keep) + tail;
}

// The starts of the target's temporary names: one made to fit the common
// limit of a name's length, and, for a file system whose limit is lower, one
// no longer than the target's own name.
std::vector<std::string> TemporaryPrefixes(const std::string& name) {
  std::vector<size_t> limits = {MaxName};
  if (name.size() < MaxName) limits.push_back(name.size());
  std::vector<std::string> prefixes;
  for (size_t limit : limits)
    prefixes.push_back("." + StemOf(name, limit) + TemporaryMark);
  return prefixes;
}

bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9');
}

// True when `name` is a temporary file of a save: one of `prefixes` and its
// random letters.
bool IsTemporaryOf(const std::string& name,
                   const std::vector<std::string>& prefixes) {
  for (const std::string& prefix : prefixes) {
    if (name.size() == prefix.size() + Letters &&
        name.compare(0, prefix.size(), prefix) == 0 &&
        std::all_of(name.begin() + static_cast<ptrdiff_t>(prefix.size()),
                    name.end(), IsLetterOrDigit))
      return true;
  }
  return false;
}

// The copy's name for a temporary file: its mark changed, its letters kept.
std::string CopyPathOf(const std::string& temporaryPath) {
  size_t mark = temporaryPath.size() - Letters - TemporaryMark.size();
  return temporaryPath.substr(0, mark) + CopyMark +
         temporaryPath.substr(temporaryPath.size() - Letters);
}

// Follows symbolic links to the file that a save must replace, also when the
// link points to a file that does not exist yet; false for a loop of links
// or a link that a shared folder does not let this user follow.
bool ResolveLinks(TFileSystem& fileSystem, std::string path,
                  std::string& target) {
  for (int hops = 0; hops < 40; ++hops) {
    TFileInfo info;
    if (fileSystem.Stat(path, /*followLinks=*/false, info) != 0 ||
        info.Kind != TFileInfo::TKind::Link) {
      target = path;
      return true;
    }
    std::string next;
    if (!fileSystem.MayFollowLink(path) ||
        fileSystem.ReadLink(path, next) != 0 || next.empty())
      return false;
    path = IsAbsolutePath(next) ? next : PathInFolder(FolderOfPath(path), next);
  }
  return false;
}

// Copies every byte of `from` to `to`, counting them in `copied`.
int CopyBytes(TReadableFile& from, TWritableFile& to, uint64_t& copied) {
  std::vector<char> buffer(CopyPiece);
  copied = 0;
  for (;;) {
    TIoResult read = from.ReadAt(copied, buffer.data(), buffer.size());
    if (read.Error == EINTR) continue;
    if (read.Error != 0) return read.Error;
    if (read.Bytes == 0) return 0;
    if (int error = WriteAll(to, buffer.data(), read.Bytes)) return error;
    copied += read.Bytes;
  }
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const std::string& fileName,
                                 TFileSystem& fileSystem)
    : FFileSystem(fileSystem), FFileName(fileName) {
  std::string target;
  if (fileName.empty() || !ResolveLinks(FFileSystem, fileName, target))
    throw EFCreateError(fileName);
  FFolder = FolderOfPath(target);
  FName = NameOfPath(target);
  TFileInfo old;
  bool exists = FFileSystem.Stat(target, /*followLinks=*/false, old) == 0;
  if (exists &&
      (old.Kind != TFileInfo::TKind::Regular || !FFileSystem.MayWrite(target)))
    throw EFCreateError(fileName);

  int error = 0;
  FTemporaryPrefixes = TemporaryPrefixes(FName);
  for (const std::string& prefix : FTemporaryPrefixes) {
    FFile = FFileSystem.CreateTemporary(FFolder, prefix, FTempPath, error);
    if (FFile || error != ENAMETOOLONG) break;
  }
  if (!FFile) throw EFCreateError(fileName);

  // A new file keeps the permissions it was created with; a replaced one
  // takes over the old file's, set-id and sticky bits left out.
  try {
    bool groupKept = false;
    if (exists && !RenameKeepsAll(old, groupKept))
      BeginInPlace(old, groupKept);
    else if (exists && FFile->SetMode(old.Mode & 0777) != 0)
      throw EFCreateError(fileName);
  } catch (...) {
    Discard();
    throw;
  }
}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

// Whether the temporary file can take the old file's place without losing
// anything of it; gives it the old file's owner and group as far as this
// user may.
bool TSafeFileWriter::RenameKeepsAll(const TFileInfo& old, bool& groupKept) {
  // A user who may not give the file away may still give it the group.
  if (FFile->SetOwner(old.Owner, old.Group) != 0)
    FFile->SetOwner(TWritableFile::Unchanged, old.Group);
  TFileInfo made;
  if (FFile->Stat(made) != 0) return false;
  groupKept = made.Group == old.Group;
  return made.Owner == old.Owner && groupKept && old.Links == 1 &&
         !old.HasAccessList;
}

// Makes the temporary file a complete, flushed copy of the old bytes under
// the copy's name, and points the writes at the target itself.
void TSafeFileWriter::BeginInPlace(const TFileInfo& old, bool groupKept) {
  const std::string target = PathInFolder(FFolder, FName);
  int error = 0;
  std::unique_ptr<TWritableFile> inPlace =
      FFileSystem.OpenForWritingInPlace(target, error);
  std::unique_ptr<TReadableFile> oldBytes =
      inPlace ? FFileSystem.OpenForReading(target, error) : nullptr;
  // The copy is for this user and for those who may read the old file.
  uint32_t readers = old.Mode & (groupKept ? 0044 : 0004);
  if (!oldBytes || FFile->SetMode(0600 | readers) != 0)
    throw EFCreateError(FFileName);
  uint64_t copied = 0;
  if (CopyBytes(*oldBytes, *FFile, copied) != 0 || FFile->Flush() != 0 ||
      FFile->Close() != 0)
    throw EWriteError();
  // By its own name the copy is whole; another copy's name is never taken.
  std::string copyPath = CopyPathOf(FTempPath);
  TFileInfo taken;
  if (FFileSystem.Stat(copyPath, /*followLinks=*/false, taken) == 0 ||
      FFileSystem.Rename(FTempPath, copyPath) != 0)
    throw EWriteError();
  FTempPath.clear();
  FCopyPath = copyPath;
  FFileSystem.FlushFolder(FFolder);

  FFile = std::move(inPlace);
  FOldMode = old.Mode;
  // Where this user may not change the mode, the system drops what the bits
  // grant on the first write.
  if (old.Mode & 07000) FModeChanged = FFile->SetMode(old.Mode & 0777) == 0;
}

void TSafeFileWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // Large writes go in pieces, each sent on to the disk at once, so that
    // the disk works while the rest is written and the flush at the end
    // waits for little.
    size_t piece = std::min(bytes.size(), FlushPiece);
    if (WriteAll(*FFile, bytes.data(), piece) != 0) throw EWriteError();
    bytes.remove_prefix(piece);
    FWritten += piece;
    if (FWritten - FFlushed >= FlushPiece) {
      FFile->StartFlush(FFlushed, FWritten - FFlushed);
      FFlushed = FWritten;
    }
  }
}

void TSafeFileWriter::Commit() {
  if (!FCopyPath.empty()) {
    // What is left of a longer old text goes; then the copy is not needed.
    if (FFile->Truncate(FWritten) != 0 || FFile->Flush() != 0 ||
        FFile->Close() != 0)
      throw EWriteError();
    FFile.reset();
    FFileSystem.Remove(FCopyPath);
    FCopyPath.clear();
  } else {
    if (FFile->Flush() != 0) throw EWriteError();
    std::unique_ptr<TWritableFile> file = std::move(FFile);
    if (file->Close() != 0) throw EWriteError();
    if (FFileSystem.Rename(FTempPath, PathInFolder(FFolder, FName)) != 0)
      throw EWriteError();
    FTempPath.clear();
  }
  // Make the rename or the removal durable; a failure here loses nothing.
  FFileSystem.FlushFolder(FFolder);
  RemoveLeftovers();
}

// Puts the old bytes back from the copy over whatever the target holds now.
bool TSafeFileWriter::PutBackOldBytes() {
  FFile.reset();  // the handle whose writes failed
  const std::string target = PathInFolder(FFolder, FName);
  int error = 0;
  std::unique_ptr<TWritableFile> file =
      FFileSystem.OpenForWritingInPlace(target, error);
  std::unique_ptr<TReadableFile> copy =
      FFileSystem.OpenForReading(FCopyPath, error);
  uint64_t copied = 0;
  return file && copy && CopyBytes(*copy, *file, copied) == 0 &&
         file->Truncate(copied) == 0 &&
         (!FModeChanged || file->SetMode(FOldMode) == 0) &&
         file->Flush() == 0 && file->Close() == 0;
}

void TSafeFileWriter::Discard() {
  if (!FCopyPath.empty()) {
    // The write in place had begun. When the old bytes cannot be put back,
    // the copy stays and holds them.
    bool putBack = false;
    try {
      putBack = PutBackOldBytes();
    } catch (...) {
    }
    if (putBack) FFileSystem.Remove(FCopyPath);
    FCopyPath.clear();
  }
  FFile.reset();
  if (!FTempPath.empty()) FFileSystem.Remove(FTempPath);
  FTempPath.clear();
}

// Removes the temporary files of the target's earlier saves that were killed
// before they could; one that a save still writes is locked and stays. The
// save has succeeded, so a failure here loses nothing.
void TSafeFileWriter::RemoveLeftovers() {
  try {
    std::vector<std::string> names;
    if (FFileSystem.ListFolder(FFolder, names) != 0) return;
    for (const std::string& name : names)
      if (IsTemporaryOf(name, FTemporaryPrefixes))
        FFileSystem.RemoveUnlocked(PathInFolder(FFolder, name));
  } catch (...) {
  }
}
