/*
 * Seeds a Mersenne Twister from the random device and the clock, then turns each draw into one of
 * 62 letters and digits.
 */
#include "platform/RandomLetters.h"

#include <chrono>

TRandomLetters::TRandomLetters()
    : FRandom(
          std::random_device{}() ^
          static_cast<uint64_t>(
              std::chrono::steady_clock::now().time_since_epoch().count())) {}

std::string TRandomLetters::Next(size_t count) {
  static const char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string letters;
  for (size_t i = 0; i < count; ++i) letters += Letters[FRandom() % 62];
  return letters;
}
