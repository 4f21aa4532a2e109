#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "engine/Result.h"
#include "store/StrategyBattleOnlineData.h"
#include "strategy/StrategyBattle.h"

namespace doodle::strategy::online {

using OnlineStatus = core::Const::StrategyBattle::Online::Status;

// The gauntlet screen a stored run resumes on.
enum class GauntletScreen { Title, StandBy, Scout, Result };

// Where the entry screen leads; `resetFrom` holds a stored status that was not a status at all.
struct GauntletEntry {
  GauntletScreen screen = GauntletScreen::Title;
  std::optional<int32_t> resetFrom;
};

// A team as the standby screen shows it: six characters, boss first.
struct GauntletTeam {
  std::vector<core::CharactorPtr> charactors;
  // The stored team was missing or not six, so sample kinds stand in.
  bool samples = false;
};

// One run of the gauntlet over the profile's record: every step changes the record and saves the
// profile, so closing the program at any point resumes where the run stood. The record is the
// profile's own; the run only borrows it.
class GauntletRun {
 public:
  static constexpr size_t kTeamSize = 6;
  static constexpr int32_t kRivalCastleLife = 8000;
  static constexpr int32_t kTimeLimit = 240;

  GauntletRun(store::StrategyBattleOnlineData& data, std::function<Status()> save, std::function<int64_t()> nowTicks);

  store::StrategyBattleOnlineData& Data() { return data_; }
  const store::StrategyBattleOnlineData& Data() const { return data_; }
  OnlineStatus GetStatus() const { return data_.GetStatus(); }

  static GauntletScreen ScreenFor(OnlineStatus status);
  // A status outside 1–7 is logged, reported and replaced by StandBy; the scores stay and the
  // run's scouted characters are kept for good, as after a lost run.
  GauntletEntry Resume();

  Status DecideYourTeam(const std::vector<core::CharactorPtr>& team);
  // Copies of the stored team, or sample kinds 1–6 when it is missing or not six.
  GauntletTeam YourTeam() const;
  // The stored rivals when there are exactly six.
  std::optional<std::vector<core::CharactorPtr>> StoredRivals() const;
  Status DecideRivalTeam(const std::vector<core::CharactorPtr>& rivals);
  Status StartBattle();
  Status WinBattle(int32_t yourRemainLife);
  // Books the score; the castle that fell is at 0 until the next run.
  Status LoseBattle();
  Status Scouted(const core::CharactorPtr& charactor);
  // The result screen's way to the top: a new run, the scores unchanged.
  Status ToTop();

  // Ids a rival must not have: the run's team and scouted characters, and `ownIds`.
  std::set<std::string> ExcludedRivalIds(const std::vector<core::CharactorPtr>& own) const;

  // The battle of the coming round: rivals on the left with a fresh castle and the CPU, yours on
  // the right with the carried castle life.
  StrategyBattleDef BattleDef(const std::vector<core::CharactorPtr>& rivals,
                              const std::vector<core::CharactorPtr>& yours) const;

  // Points as the screens show them: "12P".
  static std::string Points(int32_t points);
  static std::vector<core::CharactorPtr> SampleTeam();

 private:
  Status Saved(const char* step);

  store::StrategyBattleOnlineData& data_;
  std::function<Status()> save_;
  std::function<int64_t()> nowTicks_;
};

}  // namespace doodle::strategy::online
