#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "store/EternalScoutedCharactor.h"
#include "store/JsonFields.h"

namespace doodle::store {

// Progress of the online strategy gauntlet. All in memory: the caller saves the profile. The
// transitions do not check the current status; the gauntlet screens decide what comes next.
class StrategyBattleOnlineData {
 public:
  using OnlineStatus = core::Const::StrategyBattle::Online::Status;
  static constexpr int32_t kStartHitpoint = 8000;
  static constexpr size_t kMaxTeamSize = 6;

  // Copies with fresh hit points; nullopt while the team is unset.
  std::optional<std::vector<core::CharactorPtr>> GetYourTeam() const;
  std::vector<core::CharactorPtr> GetYourTeamScouted() const;
  std::optional<std::vector<core::CharactorPtr>> GetRivalTeam() const;
  std::vector<EternalScoutedCharactor> GetEternalScoutedCharactors() const { return eternalScoutedCharactors_; }
  int32_t GetYourTeamHitPoint() const { return yourTeamHitpoint_; }
  int32_t GetConsecutiveWins() const { return consecutiveWins_; }
  int32_t GetHiScore() const { return hiScore_; }
  int32_t GetUnSentedScore() const { return unSentedScore_; }
  int32_t GetTotalScore() const { return totalScore_; }
  OnlineStatus GetStatus() const { return status_; }

  // 1 + 2 + … + wins: each win is worth one more than the one before.
  int32_t GetScore() const;
  int32_t GetNextScore() const { return consecutiveWins_ + 1; }
  bool IsExistsUnSentedScore() const { return unSentedScore_ > 0; }
  int32_t GetAndSentedUnSentedScore();
  void SentedScore() { unSentedScore_ = 0; }

  // No lower bound: the castle life may go negative.
  void DeleteYourTeamHitpoint(int32_t deleteValue) { yourTeamHitpoint_ -= deleteValue; }
  // One entry per character, each a copy, all stamped with the same time.
  void AddScoutedCharactors(const std::vector<core::CharactorPtr>& charactors, int64_t nowTicks);
  void RemoveEternalScoutedCharactor(const core::Charactor& charactor);

  void Reset();
  // Keeps the first six records themselves, not copies.
  void DecideYourTeam(const std::vector<core::CharactorPtr>& team);
  void DecideRivalTeam(const std::vector<core::CharactorPtr>& team);
  void StartBattle() { status_ = OnlineStatus::BattleStart; }
  void WinBattle(int32_t yourTeamHitpoint);
  void Scouted(core::CharactorPtr scoutedCharactor);
  // Books the run's score and keeps its scouted characters; teams and wins stay until Reset.
  void LoseBattle(int64_t nowTicks);

  void WriteJson(platform::JsonWriter& writer) const;
  static StrategyBattleOnlineData FromJson(const platform::JsonValue& value, ReadIssues& issues);

 private:
  std::optional<std::vector<core::CharactorPtr>> yourTeam_;
  std::vector<core::CharactorPtr> yourTeamScouted_;
  std::vector<EternalScoutedCharactor> eternalScoutedCharactors_;
  int32_t yourTeamHitpoint_ = kStartHitpoint;
  std::optional<std::vector<core::CharactorPtr>> rivalTeam_;
  int32_t consecutiveWins_ = 0;
  int32_t hiScore_ = 0;
  int32_t unSentedScore_ = 0;
  int32_t totalScore_ = 0;
  OnlineStatus status_ = OnlineStatus::StandBy;
};

}  // namespace doodle::store
