#pragma once
// TWorker: one piece of work on a thread of its own, for pure computation on
// data that nobody changes while it runs (the second half of a file, the
// second band of rows of a fit).
//
// No path leaves a joinable thread behind: the destructor joins too, so an
// exception on the calling thread while the work runs unwinds safely. What
// the work raises is carried out and raised again by Join. When no thread
// can be started, the work runs on the calling thread in Join instead: the
// same result, only later.
//
// Everything the work refers to must outlive the TWorker: declare the worker
// after the data it uses, so that it is destroyed (and joined) first.

#include <exception>
#include <functional>
#include <thread>
#include <utility>

class TWorker {
 public:
  explicit TWorker(std::function<void()> work) : FWork(std::move(work)) {
    try {
      FThread = std::thread([this] {
        try {
          FWork();
        } catch (...) {
          FError = std::current_exception();
        }
      });
    } catch (...) {
      // No thread (too many threads, no memory for a stack): Join runs it.
    }
  }
  ~TWorker() {
    if (FThread.joinable()) FThread.join();
  }
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;

  // Waits until the work has ended, and raises what it raised. Call once.
  void Join() {
    if (!FThread.joinable()) {
      FWork();
      return;
    }
    FThread.join();
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
  }
  // False when the work runs on the calling thread in Join.
  bool Started() const { return FThread.joinable(); }

 private:
  std::function<void()> FWork;
  std::exception_ptr FError;
  std::thread FThread;
};
