#pragma once

#include <array>
#include <cstdint>

namespace doodle::battle {

// The two ratings after a duel. Index 0 is the first fighter (in an online duel the player's own).
struct RateChange {
  std::array<int32_t, 2> startRates{};
  std::array<int32_t, 2> changes{};
  std::array<int32_t, 2> newRates{};
  // False for a character against itself: one id cannot win and lose, so nothing is written.
  bool rated = false;

  // The winner's gain comes from Const::GetRateChangeValue(winner's rate, loser's rate); the loser
  // loses as much. An online win of the first fighter counts 1.5 times; new rates stay at least 1.
  static RateChange Compute(int32_t startRate01, int32_t startRate02, int winner, bool online, bool sameCharactor);
};

}  // namespace doodle::battle
