#pragma once

#include <string>

#include "battle/rules/BattleServices.h"

namespace doodle::engine {
class Clock;
}

namespace doodle::battle {

// One of the game's sample characters: lent for a fight, never the player's to keep or rate.
bool IsSampleId(const std::string& id);

// The fight's effects on the real stores: rates to the local store or the online pool, coins to
// the player profile. A store that fails is logged; the fight on screen goes on.
class StoreBattleServices final : public BattleServices {
 public:
  explicit StoreBattleServices(const engine::Clock& clock) : clock_(clock) {}

  int64_t NowTicks() const override;
  void MergeRate(const store::Rate& rate) override;
  void MergeRateToRemote(const store::Rate& rate) override;
  void PostOnlineDuel(const OnlineDuelReport& duel) override;
  void AddCoins(int32_t coins) override;
  void SaveProfile() override;

 private:
  const engine::Clock& clock_;
};

}  // namespace doodle::battle
