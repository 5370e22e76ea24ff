#pragma once
// Writes deterministic tab-separated test files in the program's own save
// format (every cell followed by a tab, CR LF after every line), with a mix
// of cells like real exports: ids, integers, decimals, words, phrases, codes
// with leading zeros, empty cells, long cells and a little non-ASCII text.

#include <cstdint>
#include <string>

struct TGeneratorOptions {
  int64_t Rows = 0;
  int32_t Cols = 0;
  uint64_t Seed = 1;
};

// Raises std::runtime_error when the file cannot be written.
void GenerateGridFile(const TGeneratorOptions& options,
                      const std::string& path);
