/*
 * Builds a tab-separated test file from a seeded xorshift generator. One roll of 100 picks each
 * cell's kind. Rows collect in a 4 MiB buffer that is written out each time it fills, and the rest
 * is written and flushed at the end. Column 0 holds the row's number counted from 1, and the first
 * two rows never hold an empty cell.
 */
#include "bench/DataGenerator.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace {

// A small fast generator; the same seed always gives the same file.
class TRandom {
 public:
  // Adding 1 turns a zero seed into a nonzero state; from a zero state the shifts below would stay
  // at zero.
  explicit TRandom(uint64_t seed) : FState(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    FState ^= FState << 13;
    FState ^= FState >> 7;
    FState ^= FState << 17;
    return FState;
  }
  // A value from 0 to n - 1; n must be above zero.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

 private:
  uint64_t FState;
};

constexpr std::string_view Words[] = {
    "alpha",    "north",   "river",     "copper",  "delta",  "granite",
    "harbor",   "juniper", "kettle",    "lumen",   "meadow", "nickel",
    "orchid",   "pepper",  "quartz",    "saffron", "timber", "umber",
    "velvet",   "willow",  "yarrow",    "zephyr",  "Zürich", "café",
    "Ångström", "naïve",   "São Paulo", "Kraków"};

void AppendNumber(std::string& out, uint64_t value) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%llu",
                        static_cast<unsigned long long>(value));
  out.append(digits, static_cast<size_t>(n));
}

void AppendWord(std::string& out, TRandom& random) {
  out.append(Words[random.Below(sizeof Words / sizeof Words[0])]);
}

void AppendCell(std::string& out, TRandom& random, int64_t row, int32_t col,
                bool mayBeEmpty) {
  if (col == 0) {  // an id: never blank, so the open command keeps every row
    AppendNumber(out, static_cast<uint64_t>(row) + 1);
    return;
  }
  // Out of 100: 0-9 empty when allowed (otherwise an integer), up to 44 integers, 45-59 decimals,
  // 60-79 one word, 80-84 two or three words, 85-96 six-digit codes, 97-99 long cells.
  uint32_t kind = random.Below(100);
  if (mayBeEmpty && kind < 10) return;  // empty cell
  if (kind < 45) {
    AppendNumber(out, random.Below(10000));
  } else if (kind < 60) {
    AppendNumber(out, random.Below(1000));
    out.push_back('.');
    uint32_t cents = random.Below(100);
    // Two-digit cents: 3 and 7 give 3.07.
    if (cents < 10) out.push_back('0');
    AppendNumber(out, cents);
  } else if (kind < 80) {
    AppendWord(out, random);
  } else if (kind < 85) {
    uint32_t words = 2 + random.Below(2);
    for (uint32_t i = 0; i < words; ++i) {
      if (i) out.push_back(' ');
      AppendWord(out, random);
    }
  } else if (kind < 97) {
    char code[16];
    // Zero-padded to six digits: 42 gives 000042.
    int n = std::snprintf(code, sizeof code, "%06u", random.Below(100000));
    out.append(code, static_cast<size_t>(n));
  } else {  // a long cell, up to 60 bytes
    size_t target = 30 + random.Below(31);
    size_t start = out.size();
    // Words are added only while more than 12 bytes remain, room for a space and the longest word
    // of 10 bytes, so the text never passes target; x fills the rest, so 31 bytes at a target of
    // 40 gets nine x.
    while (out.size() - start + 12 < target) {
      if (out.size() > start) out.push_back(' ');
      AppendWord(out, random);
    }
    while (out.size() - start < target) out.push_back('x');
  }
}

}  // namespace

void GenerateGridFile(const TGeneratorOptions& options,
                      const std::string& path) {
  // The unique_ptr closes the file when an exception leaves early.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"),
                                             &std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path);
  TRandom random(options.Seed);
  std::string chunk;
  chunk.reserve(size_t(4) << 20);
  for (int64_t row = 0; row < options.Rows; ++row) {
    for (int32_t col = 0; col < options.Cols; ++col) {
      AppendCell(chunk, random, row, col, /*mayBeEmpty=*/row > 1);
      chunk.push_back('\t');
    }
    chunk.append("\r\n");
    if (chunk.size() >= (size_t(4) << 20)) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) !=
          chunk.size())
        throw std::runtime_error("cannot write " + path);
      chunk.clear();
    }
  }
  if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size() ||
      std::fflush(file.get()) != 0)
    throw std::runtime_error("cannot write " + path);
}
