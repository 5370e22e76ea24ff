#pragma once
// The errors of the cell grid and of grid text. Each carries its exact
// user-visible message; callers either show it or replace it with their own.

#include <new>
#include <stdexcept>
#include <string>

class EGridError : public std::runtime_error {
 public:
  explicit EGridError(const std::string& message)
      : std::runtime_error(message) {}
};

class EInvalidGridOperation : public EGridError {
 public:
  using EGridError::EGridError;
  static EInvalidGridOperation IndexOutOfRange() {
    return EInvalidGridOperation("Grid index out of range");
  }
  static EInvalidGridOperation FixedColsTooMany() {
    return EInvalidGridOperation(
        "Fixed column count must be less than column count");
  }
  static EInvalidGridOperation FixedRowsTooMany() {
    return EInvalidGridOperation("Fixed row count must be less than row count");
  }
};

class EFOpenError : public EGridError {
 public:
  explicit EFOpenError(const std::string& fileName)
      : EGridError("Cannot open file " + fileName) {}
};

class EFCreateError : public EGridError {
 public:
  explicit EFCreateError(const std::string& fileName)
      : EGridError("Cannot create file " + fileName) {}
};

class EWriteError : public EGridError {
 public:
  EWriteError() : EGridError("Stream write error") {}
};

class EStreamError : public EGridError {
 public:
  EStreamError() : EGridError("Out of memory while expanding memory stream") {}
};

// Text that would take the grid past what its 32-bit counts and widths can
// hold: refused before anything changes, never wrapped or cut.
class EGridLimitError : public EGridError {
 public:
  using EGridError::EGridError;
  static EGridLimitError TooManyLines() {
    return EGridLimitError(
        "The file has more lines than the grid can hold; the grid holds at "
        "most 2,147,483,647 rows");
  }
  static EGridLimitError TooManyFields() {
    return EGridLimitError(
        "A line of the file has more fields than the grid can hold; the grid "
        "holds at most 2,147,483,647 columns");
  }
  static EGridLimitError CellTooWide() {
    return EGridLimitError(
        "A cell's text is too wide for a column; a column can be at most "
        "2,147,483,647 pixels wide");
  }
  static EGridLimitError CellTooHigh() {
    return EGridLimitError(
        "A cell's text has too many lines to be measured; a cell can be at "
        "most 2,147,483,647 pixels high");
  }
};

// Runs work and returns what it returns; memory running out inside it is
// the grid text's stream error, the one failure callers know of for it.
template <class TWork>
decltype(auto) StreamErrorOnOutOfMemory(TWork&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw EStreamError();
  } catch (const std::length_error&) {
    throw EStreamError();
  }
}
