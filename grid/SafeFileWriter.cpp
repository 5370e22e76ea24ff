#include "grid/SafeFileWriter.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>

#include "grid/GridErrors.h"

namespace {

constexpr size_t FlushPiece = size_t(8) << 20;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file that a save must replace, also when the
// link points to a file that does not exist yet.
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
    if (fileSystem.ReadLink(path, next) != 0 || next.empty()) return false;
    path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
  }
  return false;  // a loop of links
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const std::string& fileName,
                                 TFileSystem& fileSystem)
    : FFileSystem(fileSystem), FFileName(fileName) {
  // Past a file size limit a write must fail with an error, not end the
  // process with a signal: the old file is still there to keep.
  signal(SIGXFSZ, SIG_IGN);

  if (fileName.empty() || !ResolveLinks(FFileSystem, fileName, FTarget))
    throw EFCreateError(fileName);
  TFileInfo target;
  bool exists = FFileSystem.Stat(FTarget, /*followLinks=*/true, target) == 0;
  if (exists && (target.Kind != TFileInfo::TKind::Regular ||
                 !FFileSystem.MayWrite(FTarget)))
    throw EFCreateError(fileName);

  int error = 0;
  FFile = FFileSystem.CreateTemporary(
      FolderOf(FTarget), "." + NameOf(FTarget) + ".kelvane-", FTempPath, error);
  if (!FFile) throw EFCreateError(fileName);

  // A new file keeps the permissions it was created with; a replaced one
  // takes over the old file's.
  if (exists) {
    // Only the owner of the file can be kept by a privileged process.
    FFile->SetOwner(target.Owner, target.Group);
    if (FFile->SetMode(target.Mode) != 0) {
      Discard();
      throw EFCreateError(fileName);
    }
  }
}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

void TSafeFileWriter::Discard() {
  FFile.reset();
  if (!FTempPath.empty()) FFileSystem.Remove(FTempPath);
  FTempPath.clear();
}

void TSafeFileWriter::Write(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // Large writes go in pieces, each sent on to the disk at once, so that
    // the disk works while the rest is written and the flush at the end
    // waits for little.
    TIoResult written = FFile->Write(p, std::min(left, FlushPiece));
    if (written.Error == EINTR) continue;
    if (written.Error != 0 || written.Bytes == 0) throw EWriteError();
    p += written.Bytes;
    left -= written.Bytes;
    FWritten += written.Bytes;
    if (FWritten - FFlushed >= FlushPiece) {
      FFile->StartFlush(FFlushed, FWritten - FFlushed);
      FFlushed = FWritten;
    }
  }
}

void TSafeFileWriter::Commit() {
  if (FFile->Flush() != 0) throw EWriteError();
  std::unique_ptr<TWritableFile> file = std::move(FFile);
  if (file->Close() != 0) throw EWriteError();
  if (FFileSystem.Rename(FTempPath, FTarget) != 0) throw EWriteError();
  FTempPath.clear();
  // Make the rename itself durable; a failure here loses nothing.
  FFileSystem.FlushFolder(FolderOf(FTarget));
}
