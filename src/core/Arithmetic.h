#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace doodle::core {

// Float-to-integer conversions of the rules: a result outside the 32-bit range (infinity
// included) becomes the smallest 32-bit integer, not-a-number becomes 0.
inline int32_t ToInt32OrMin(double wholeValue) {
  if (std::isnan(wholeValue)) return 0;
  if (!(wholeValue >= -2147483648.0 && wholeValue < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(wholeValue);
}

// Truncation toward zero.
inline int32_t TruncateToInt32(double value) { return ToInt32OrMin(std::trunc(value)); }

// Nearest integer, halves to the even neighbour (32.5 → 32, 33.5 → 34).
inline double RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double diff = value - lower;
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

inline int32_t RoundHalfEvenToInt32(double value) {
  if (std::isnan(value)) return 0;
  return ToInt32OrMin(RoundHalfEven(value));
}

}  // namespace doodle::core
