#pragma once

#include <cstdint>

#include "store/Rate.h"

namespace doodle::battle {

// The fight's effects outside the scene, injected so the rules run without stores or a profile.
class BattleServices {
 public:
  virtual ~BattleServices() = default;

  virtual int64_t NowTicks() const = 0;
  // A local duel's new rating (local store).
  virtual void MergeRate(const store::Rate& rate) = 0;
  // An online duel's new rating (remote store; fire and forget).
  virtual void MergeRateToRemote(const store::Rate& rate) = 0;
  // Adds to the profile's coins; the caller saves afterwards.
  virtual void AddCoins(int32_t coins) = 0;
  virtual void SaveProfile() = 0;
};

}  // namespace doodle::battle
