#pragma once

#include <cstdint>

namespace doodle::engine {

// The game's own seedable generator, so a seed gives the same draws on every compiler.
//
// Algorithm: xoshiro128** (Blackman and Vigna) over four 32-bit words. InitState(seed) fills the
// words with successive splitmix64 outputs of the seed's 32-bit pattern. Integer draws use
// Lemire's multiply-and-reject method (unbiased); float draws take the top 24 bits of one output
// divided by 2^24 − 1, so both bounds can come out.
class Random {
 public:
  Random() { InitState(0); }
  explicit Random(int32_t seed) { InitState(seed); }

  void InitState(int32_t seed);

  // a ≤ x < b; b ≤ a gives a.
  int32_t Range(int32_t a, int32_t b);
  // a ≤ x ≤ b.
  float Range(float a, float b);
  // 0 ≤ x ≤ 1.
  float Value();

  uint32_t NextU32();

  // The one global generator that the rules draw from.
  static Random& Global();

 private:
  uint32_t s_[4];
};

}  // namespace doodle::engine
