#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/Rate.h"

namespace doodle::battle {

// The end of an online duel: who fought, the seed its rules started from, who won and both new
// ratings as this device worked them out.
struct OnlineDuelReport {
  std::string player;
  std::string opponent;
  std::optional<int32_t> seed = std::nullopt;
  int winner = 0;
  store::Rate playerRate;
  store::Rate opponentRate;
};

// The fight's effects outside the scene, injected so the rules run without stores or a profile.
class BattleServices {
 public:
  virtual ~BattleServices() = default;

  virtual int64_t NowTicks() const = 0;
  // A local duel's new rating (local store).
  virtual void MergeRate(const store::Rate& rate) = 0;
  // An online duel's new rating (remote store; fire and forget).
  virtual void MergeRateToRemote(const store::Rate& rate) = 0;
  // An online duel's end: by default both new ratings go to the remote store.
  virtual void PostOnlineDuel(const OnlineDuelReport& duel) {
    MergeRateToRemote(duel.playerRate);
    MergeRateToRemote(duel.opponentRate);
  }
  // Adds to the profile's coins; the caller saves afterwards.
  virtual void AddCoins(int32_t coins) = 0;
  virtual void SaveProfile() = 0;
};

}  // namespace doodle::battle
