/*
 * Works out both fighters' rating changes and new ratings from their start rates and the winner,
 * without storing anything.
 */
#include "battle/rules/RateChange.h"

#include <algorithm>

#include "core/Arithmetic.h"
#include "core/Const.h"

namespace doodle::battle {
namespace {

int32_t NewRate(int32_t start, int32_t change) {
  // Summed in 64 bits so that extreme rates cannot overflow before the clamp.
  const int64_t rate = static_cast<int64_t>(start) + change;
  // A start of 10 with a change of -30 ends at 1, while the reported change stays -30.
  return static_cast<int32_t>(std::clamp<int64_t>(rate, 1, INT32_MAX));
}

}  // namespace

RateChange RateChange::Compute(int32_t startRate01, int32_t startRate02, int winner, bool online, bool sameCharactor) {
  RateChange result;
  result.startRates = {startRate01, startRate02};
  result.rated = !sameCharactor;
  if (result.rated) {
    if (winner == 0) {
      int32_t gain = core::Const::GetRateChangeValue(startRate01, startRate02, true);
      // Scaled before the pair is built, so the loser gives up the same raised amount.
      if (online) gain = core::TruncateToInt32(static_cast<float>(gain) * 1.5f);
      result.changes = {gain, -gain};
    } else {
      const int32_t gain = core::Const::GetRateChangeValue(startRate02, startRate01, true);
      result.changes = {-gain, gain};
    }
  }
  // An unrated duel still passes through here with zero changes, so its new rates equal the start
  // rates unless the clamp moves them.
  result.newRates = {NewRate(startRate01, result.changes[0]), NewRate(startRate02, result.changes[1])};
  return result;
}

}  // namespace doodle::battle
