#pragma once
// Letters and digits at random, for names that no other file should have.

#include <cstddef>
#include <random>
#include <string>

class TRandomLetters {
 public:
  TRandomLetters();
  // `count` letters and digits.
  std::string Next(size_t count);

 private:
  std::mt19937_64 FRandom;
};
