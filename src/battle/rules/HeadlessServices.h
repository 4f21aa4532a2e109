/*
 * Records the fight's outside effects in public members that a caller can read after the run.
 * PostOnlineDuel is not overridden, so an online duel's end adds two entries to remoteRates, the
 * player's first and then the opponent's.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "battle/rules/BattleServices.h"

namespace doodle::battle {

// Keeps what a fight would store, for the lab and for tests; its clock stands still.
class HeadlessServices final : public BattleServices {
 public:
  explicit HeadlessServices(int64_t nowTicks = 0) : nowTicks_(nowTicks) {}

  int64_t NowTicks() const override { return nowTicks_; }
  void MergeRate(const store::Rate& rate) override { localRates.push_back(rate); }
  void MergeRateToRemote(const store::Rate& rate) override { remoteRates.push_back(rate); }
  void AddCoins(int32_t added) override { coins += added; }
  void SaveProfile() override { ++saves; }

  void SetNowTicks(int64_t ticks) { nowTicks_ = ticks; }
  // Leaves the clock alone, so a following fight starts from the same time.
  void Clear() {
    localRates.clear();
    remoteRates.clear();
    coins = 0;
    saves = 0;
  }

  std::vector<store::Rate> localRates;
  std::vector<store::Rate> remoteRates;
  int32_t coins = 0;
  int saves = 0;

 private:
  int64_t nowTicks_;
};

}  // namespace doodle::battle
