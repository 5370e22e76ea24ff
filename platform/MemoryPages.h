#pragma once
// Memory that is about to be written, made present ahead of the writing.
//
// A large block's pages otherwise arrive one fault at a time as they are
// first written, and on some virtual machines a fault costs more than
// filling its page. One call per few MiB makes them present at once. Only a
// hint: where the system has no such call, nothing happens and the faults
// come as before.

#include <cstddef>

// Makes the whole pages inside [data, data + size) present and writable.
void MakePagesPresent(char* data, size_t size);

// For a block written from its start: keeps the pages a little ahead of the
// writing present, and never more than that, so that pages beyond what is
// written stay untouched and cost no memory.
class TPagesAhead {
 public:
  // How far ahead of the writing pages are made present, at the most.
  static constexpr size_t Ahead = size_t(4) << 20;

  TPagesAhead(char* block, size_t capacity)
      : FBlock(block), FCapacity(capacity) {}
  // The writing has reached `written` bytes from the block's start.
  void Reached(size_t written) {
    if (written + Ahead / 2 > FPresent) Advance(written);
  }

 private:
  void Advance(size_t written);

  char* FBlock;
  size_t FCapacity;
  size_t FPresent = 0;  // bytes from the start made present so far
};
