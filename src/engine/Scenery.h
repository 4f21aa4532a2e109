#pragma once

#include <cmath>

namespace doodle::engine {

// The height of a row of rounded hills at column x, counted up from the bottom, in the painted
// picture's pixels: two sine waves, so the row never looks like a plain repeat.
inline int HillHeight(int x, int base, int amplitude, float period, float phase) {
  const float wave = std::sin(static_cast<float>(x) / period + phase) +
                     0.5f * std::sin(static_cast<float>(x) / (period * 0.45f) + phase * 2);
  return base + static_cast<int>(std::lround(wave * static_cast<float>(amplitude) / 1.5f));
}

}  // namespace doodle::engine
