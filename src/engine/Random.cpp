/*
 * Produces repeatable random numbers from four words of state. InitState fills them from a seed,
 * NextU32 advances them, and the ranged and float draws are built on it, so results depend on the
 * order and number of draws.
 */
#include "engine/Random.h"

namespace doodle::engine {
namespace {

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::InitState(int32_t seed) {
  // The cast keeps the upper half zero: seed -1 becomes 0xFFFFFFFF, not a sign-extended 64-bit
  // value.
  uint64_t state = static_cast<uint32_t>(seed);
  uint64_t a = SplitMix64(state);
  uint64_t b = SplitMix64(state);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

uint32_t Random::NextU32() {
  // The result and t both need the old s_[1], so they are taken before the mixing.
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int32_t Random::Range(int32_t a, int32_t b) {
  if (b <= a) return a;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  // For -2 to 3 the span is 5 and the high half of m is 0 to 4. 2^32 mod 5 is 1, so only a low
  // half of 0 is redrawn.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int32_t>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

float Random::Value() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f); }

// Uses one draw even when a equals b, unlike the integer version.
float Random::Range(float a, float b) { return a + (b - a) * Value(); }

Random& Random::Global() {
  static Random global;
  return global;
}

}  // namespace doodle::engine
