#pragma once
// The system's own file system with faults injected on purpose: reads and
// writes that move fewer bytes than asked, interrupted calls, an I/O error at
// a chosen offset, a full disk, flushes, closes and renames that fail, and
// the same for a file written in place. Each fault is off until a test sets
// it.

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

class TFaultyFileSystem : public TFileSystem {
 public:
  // Reads and writes move at most this many bytes a call.
  size_t MaxBytesPerCall = SIZE_MAX;
  // Every call to read or write fails with EINTR once before it succeeds.
  bool InterruptEveryCall = false;
  // A read that reaches this offset fails with EIO.
  uint64_t ReadErrorAt = UINT64_MAX;
  // A read that reaches this offset raises std::bad_alloc, as memory running
  // out inside the call would.
  uint64_t ReadThrowsAt = UINT64_MAX;
  // A temporary file takes this many bytes; the write past them fails with
  // ENOSPC.
  uint64_t DiskSpace = UINT64_MAX;
  int CreateError = 0, FlushError = 0, CloseError = 0, RenameError = 0;
  // The longest name that a file in a folder may have, as on a file system
  // whose limit is lower than the common one; a longer temporary name fails
  // with ENAMETOOLONG.
  size_t MaxNameLength = SIZE_MAX;
  // The path of the last temporary file made.
  std::string LastTemporaryPath;
  // A file opened for writing in place: it cannot be opened; it takes this
  // many bytes before a write fails with ENOSPC (where the new text is
  // longer than the old); its flush, cut or close fails. The faults hit the
  // first FaultyInPlaceOpens opens only: the next one, which puts the old
  // bytes back, goes through.
  int OpenInPlaceError = 0;
  uint64_t InPlaceSpace = UINT64_MAX;
  int InPlaceFlushError = 0, TruncateError = 0, InPlaceCloseError = 0;
  int FaultyInPlaceOpens = 1;
  // This user may give a file a group of its own, but not another owner.
  bool RefuseOwnerChange = false;

  std::atomic<int> Interruptions{0};

  std::unique_ptr<TReadableFile> OpenForReading(const std::string& path,
                                                int& error) override {
    auto file = FReal.OpenForReading(path, error);
    if (!file) return nullptr;
    return std::make_unique<TReadable>(*this, std::move(file));
  }
  std::unique_ptr<TWritableFile> CreateTemporary(const std::string& folder,
                                                 const std::string& prefix,
                                                 std::string& path,
                                                 int& error) override {
    if (CreateError != 0 || prefix.size() + TemporaryLetters > MaxNameLength) {
      error = CreateError != 0 ? CreateError : ENAMETOOLONG;
      return nullptr;
    }
    auto file = FReal.CreateTemporary(folder, prefix, path, error);
    if (!file) return nullptr;
    LastTemporaryPath = path;
    return std::make_unique<TWritable>(*this, std::move(file), false);
  }
  std::unique_ptr<TWritableFile> OpenForWritingInPlace(const std::string& path,
                                                       int& error) override {
    if (OpenInPlaceError != 0) {
      error = OpenInPlaceError;
      return nullptr;
    }
    auto file = FReal.OpenForWritingInPlace(path, error);
    if (!file) return nullptr;
    return std::make_unique<TWritable>(*this, std::move(file), true);
  }
  int Stat(const std::string& path, bool followLinks,
           TFileInfo& info) override {
    return FReal.Stat(path, followLinks, info);
  }
  int ReadLink(const std::string& path, std::string& target) override {
    return FReal.ReadLink(path, target);
  }
  bool MayFollowLink(const std::string& path) override {
    return FReal.MayFollowLink(path);
  }
  bool MayWrite(const std::string& path) override {
    return FReal.MayWrite(path);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return RenameError != 0 ? RenameError : FReal.Rename(from, to);
  }
  int Remove(const std::string& path) override { return FReal.Remove(path); }
  int RemoveUnlocked(const std::string& path) override {
    return FReal.RemoveUnlocked(path);
  }
  int ListFolder(const std::string& folder,
                 std::vector<std::string>& names) override {
    return FReal.ListFolder(folder, names);
  }
  int FlushFolder(const std::string& folder) override {
    return FReal.FlushFolder(folder);
  }
  std::string RunningExecutablePath() override {
    return FReal.RunningExecutablePath();
  }

 private:
  // Whether this call is interrupted: every other call when asked, so that
  // the retry goes through. Tracked per thread for reads, as a file may be
  // read on two threads at once, and per file for writes.
  bool Interrupt(bool& interruptedLast) {
    if (!InterruptEveryCall) return false;
    interruptedLast = !interruptedLast;
    if (interruptedLast) ++Interruptions;
    return interruptedLast;
  }

  class TReadable : public TReadableFile {
   public:
    TReadable(TFaultyFileSystem& owner, std::unique_ptr<TReadableFile> real)
        : FOwner(owner), FReal(std::move(real)) {}
    TIoResult ReadAt(uint64_t offset, char* data, size_t size) override {
      thread_local bool interruptedLast = false;
      if (FOwner.Interrupt(interruptedLast)) return {0, EINTR};
      size = std::min(size, FOwner.MaxBytesPerCall);
      if (offset + size > FOwner.ReadThrowsAt) throw std::bad_alloc();
      if (offset + size > FOwner.ReadErrorAt) {
        if (offset >= FOwner.ReadErrorAt) return {0, EIO};
        size = static_cast<size_t>(FOwner.ReadErrorAt - offset);
      }
      return FReal->ReadAt(offset, data, size);
    }
    uint64_t Size() const override { return FReal->Size(); }

   private:
    TFaultyFileSystem& FOwner;
    std::unique_ptr<TReadableFile> FReal;
  };

  // A temporary file, or a file written in place with or without its
  // faults.
  class TWritable : public TWritableFile {
   public:
    TWritable(TFaultyFileSystem& owner, std::unique_ptr<TWritableFile> real,
              bool inPlace)
        : FOwner(owner),
          FReal(std::move(real)),
          FInPlace(inPlace),
          FFaulty(!inPlace || FOwner.FaultyInPlaceOpens-- > 0) {}
    TIoResult Write(const char* data, size_t size) override {
      if (FOwner.Interrupt(FInterruptedLast)) return {0, EINTR};
      size = std::min(size, FOwner.MaxBytesPerCall);
      uint64_t space = !FFaulty   ? UINT64_MAX
                       : FInPlace ? FOwner.InPlaceSpace
                                  : FOwner.DiskSpace;
      if (FWritten + size > space) {
        size = static_cast<size_t>(space - FWritten);
        if (size == 0) return {0, ENOSPC};
      }
      TIoResult result = FReal->Write(data, size);
      FWritten += result.Bytes;
      return result;
    }
    void StartFlush(uint64_t offset, uint64_t size) override {
      FReal->StartFlush(offset, size);
    }
    int Flush() override {
      int fault = Fault(FOwner.FlushError, FOwner.InPlaceFlushError);
      return fault != 0 ? fault : FReal->Flush();
    }
    int Truncate(uint64_t size) override {
      int fault = Fault(0, FOwner.TruncateError);
      return fault != 0 ? fault : FReal->Truncate(size);
    }
    int SetMode(uint32_t mode) override { return FReal->SetMode(mode); }
    int SetOwner(uint32_t owner, uint32_t group) override {
      if (FOwner.RefuseOwnerChange && owner != Unchanged) return EPERM;
      return FReal->SetOwner(owner, group);
    }
    int Stat(TFileInfo& info) override { return FReal->Stat(info); }
    int Close() override {
      int error = FReal->Close();
      int fault = Fault(FOwner.CloseError, FOwner.InPlaceCloseError);
      return fault != 0 ? fault : error;
    }

   private:
    // The fault that this file is to suffer, of the two kinds.
    int Fault(int temporary, int inPlace) const {
      return !FFaulty ? 0 : FInPlace ? inPlace : temporary;
    }

    TFaultyFileSystem& FOwner;
    std::unique_ptr<TWritableFile> FReal;
    const bool FInPlace;
    const bool FFaulty;
    uint64_t FWritten = 0;
    bool FInterruptedLast = false;
  };

  TFileSystem& FReal = TFileSystem::Default();
};
