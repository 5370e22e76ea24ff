#pragma once
// The system's own file system with faults injected on purpose: reads and
// writes that move fewer bytes than asked, interrupted calls, an I/O error at
// a chosen offset, a full disk, and flushes, closes and renames that fail.
// Each fault is off until a test sets it.

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileSystem.h"

class TFaultyFileSystem : public TFileSystem {
 public:
  // Reads and writes move at most this many bytes a call.
  size_t MaxBytesPerCall = SIZE_MAX;
  // Every call to read or write fails with EINTR once before it succeeds.
  bool InterruptEveryCall = false;
  // A read that reaches this offset fails with EIO.
  uint64_t ReadErrorAt = UINT64_MAX;
  // A temporary file takes this many bytes; the write past them fails with
  // ENOSPC.
  uint64_t DiskSpace = UINT64_MAX;
  int CreateError = 0, FlushError = 0, CloseError = 0, RenameError = 0;

  std::atomic<int> Interruptions{0};
  std::atomic<int> Renames{0};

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
    if (CreateError != 0) {
      error = CreateError;
      return nullptr;
    }
    auto file = FReal.CreateTemporary(folder, prefix, path, error);
    if (!file) return nullptr;
    return std::make_unique<TWritable>(*this, std::move(file));
  }
  int Stat(const std::string& path, bool followLinks,
           TFileInfo& info) override {
    return FReal.Stat(path, followLinks, info);
  }
  int ReadLink(const std::string& path, std::string& target) override {
    return FReal.ReadLink(path, target);
  }
  bool MayWrite(const std::string& path) override {
    return FReal.MayWrite(path);
  }
  int Rename(const std::string& from, const std::string& to) override {
    ++Renames;
    return RenameError != 0 ? RenameError : FReal.Rename(from, to);
  }
  int Remove(const std::string& path) override { return FReal.Remove(path); }
  int FlushFolder(const std::string& folder) override {
    return FReal.FlushFolder(folder);
  }
  std::string RunningExecutablePath() override {
    return FReal.RunningExecutablePath();
  }

 private:
  // Whether this call is interrupted: every other call when asked, so that
  // the retry goes through. Per file, as a read may run on two threads.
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

  class TWritable : public TWritableFile {
   public:
    TWritable(TFaultyFileSystem& owner, std::unique_ptr<TWritableFile> real)
        : FOwner(owner), FReal(std::move(real)) {}
    TIoResult Write(const char* data, size_t size) override {
      if (FOwner.Interrupt(FInterruptedLast)) return {0, EINTR};
      size = std::min(size, FOwner.MaxBytesPerCall);
      if (FWritten + size > FOwner.DiskSpace) {
        size = static_cast<size_t>(FOwner.DiskSpace - FWritten);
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
      return FOwner.FlushError != 0 ? FOwner.FlushError : FReal->Flush();
    }
    int SetMode(uint32_t mode) override { return FReal->SetMode(mode); }
    int SetOwner(uint32_t owner, uint32_t group) override {
      return FReal->SetOwner(owner, group);
    }
    int Close() override {
      int error = FReal->Close();
      return FOwner.CloseError != 0 ? FOwner.CloseError : error;
    }

   private:
    TFaultyFileSystem& FOwner;
    std::unique_ptr<TWritableFile> FReal;
    uint64_t FWritten = 0;
    bool FInterruptedLast = false;
  };

  TFileSystem& FReal = TFileSystem::Default();
};
