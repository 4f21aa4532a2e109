/*
 * Turns the fight's side effects into store calls: local and remote rates, online duel reports,
 * coins and the profile. When MergeRate, AddCoins or SaveProfile fails, the error ends as a
 * warning in the log and the rules are not told. AddCoins changes the profile object without
 * saving it, so SaveProfile has to follow for the coins to be kept.
 */
#include "battle/StoreBattleServices.h"

#include <string>

#include "core/Const.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "store/RemoteRepository.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::battle {

bool IsSampleId(const std::string& id) {
  // An empty entry in the sample list is skipped.
  for (const core::CharactorPtr& sample : core::Const::GetSampleCharas())
    if (sample && sample->id == id) return true;
  return false;
}

int64_t StoreBattleServices::NowTicks() const { return clock_.NowTicks(); }

void StoreBattleServices::MergeRate(const store::Rate& rate) {
  // A sample opponent is lent for the fight; its rating is not the player's to keep.
  if (IsSampleId(rate.id)) return;
  if (Status merged = store::Repository::MergeRate(rate); !merged)
    engine::Log::Warning("battle: rate of " + rate.id + " not stored: " + merged.message());
}

void StoreBattleServices::MergeRateToRemote(const store::Rate& rate) { store::Repository::MergeRateToRemote(rate); }

void StoreBattleServices::PostOnlineDuel(const OnlineDuelReport& duel) {
  auto remote = store::RemoteRepository::Installed();
  // With no remote repository installed, the base class handles the report instead.
  if (!remote) return BattleServices::PostOnlineDuel(duel);
  remote->PostOnlineDuel(duel.player, duel.opponent, duel.seed, duel.winner, duel.playerRate, duel.opponentRate);
}

void StoreBattleServices::AddCoins(int32_t coins) {
  Result<store::UserInfo*> profile = store::UserInfo::TryInstance();
  if (!profile) {
    engine::Log::Warning("battle: " + std::to_string(coins) + " coins not added: " + profile.error().message);
    return;
  }
  (*profile)->coinCount += coins;
}

void StoreBattleServices::SaveProfile() {
  if (Status saved = store::UserInfo::Save(); !saved)
    engine::Log::Warning("battle: profile not saved: " + saved.message());
}

}  // namespace doodle::battle
