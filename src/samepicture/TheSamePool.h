#pragma once

#include <cstddef>
#include <vector>

#include "core/Charactor.h"
#include "engine/Random.h"
#include "engine/Result.h"

namespace doodle::samepicture {

// The characters a same-picture game deals from: every fetched online character and as many of
// the player's own, in a random order.
class TheSamePool {
 public:
  // The atari and ten miss candidates: fewer distinct characters cannot fill the fourth area.
  static constexpr size_t kMinDistinctIds = 11;

  // online followed by the first online.size() of the local ones shuffled by `shuffle` (all of
  // them when there are fewer). Repeated ids are dropped, the first one kept.
  static std::vector<core::CharactorPtr> Build(std::vector<core::CharactorPtr> online,
                                               std::vector<core::CharactorPtr> local, engine::Random& shuffle);
  // The first entry of each id, in order; empty entries go too.
  static std::vector<core::CharactorPtr> DistinctById(const std::vector<core::CharactorPtr>& pool);
  // Whether a deal can be made from the pool.
  static Status CheckPlayable(const std::vector<core::CharactorPtr>& pool);
  // The fewest different ids Build can give from these, whatever the shuffle picks: own
  // characters that were also fetched count once.
  static size_t FewestDistinct(const std::vector<core::CharactorPtr>& online,
                               const std::vector<core::CharactorPtr>& local);
};

}  // namespace doodle::samepicture
