/*
 * Carries one gauntlet run from the chosen teams to a booked score. The two Decide calls,
 * WinBattle, Scouted and LoseBattle each change the run's fields and then set status_. GetScore
 * derives the score from consecutiveWins_, and LoseBattle carries it into the hi, unsent and total
 * scores, so it has to run before Reset puts the wins back to 0. WriteJson and FromJson share
 * their key names, so a key changed in one must change in the other.
 */
#include "store/StrategyBattleOnlineData.h"

#include <algorithm>

#include "platform/Json.h"
#include "store/ProfileJson.h"

namespace doodle::store {
namespace {

// Six of a team of nine are kept, and all four of a team of four; without the min the end iterator
// would run past a short team.
std::vector<core::CharactorPtr> FirstSix(const std::vector<core::CharactorPtr>& team) {
  const size_t n = std::min(team.size(), StrategyBattleOnlineData::kMaxTeamSize);
  return {team.begin(), team.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::optional<std::vector<core::CharactorPtr>> CopiesOf(const std::optional<std::vector<core::CharactorPtr>>& team) {
  if (!team) return std::nullopt;
  return ProfileJson::Copies(*team);
}

}  // namespace

std::optional<std::vector<core::CharactorPtr>> StrategyBattleOnlineData::GetYourTeam() const {
  return CopiesOf(yourTeam_);
}

std::vector<core::CharactorPtr> StrategyBattleOnlineData::GetYourTeamScouted() const {
  return ProfileJson::Copies(yourTeamScouted_);
}

std::optional<std::vector<core::CharactorPtr>> StrategyBattleOnlineData::GetRivalTeam() const {
  return CopiesOf(rivalTeam_);
}

int32_t StrategyBattleOnlineData::GetScore() const {
  // In 64 bits: a stored win count near the 32-bit limit must not overflow.
  const int64_t wins = std::max<int64_t>(consecutiveWins_, 0);
  // Three wins give 3 * 4 / 2 = 6. The cap takes hold at 65536 wins, where the sum is 2147516416;
  // 65535 wins still fit with 2147450880.
  return static_cast<int32_t>(std::min<int64_t>(wins * (wins + 1) / 2, INT32_MAX));
}

// The value is taken before the field is cleared, so a second call returns 0 until LoseBattle
// books another score.
int32_t StrategyBattleOnlineData::GetAndSentedUnSentedScore() {
  const int32_t score = unSentedScore_;
  unSentedScore_ = 0;
  return score;
}

void StrategyBattleOnlineData::AddScoutedCharactors(const std::vector<core::CharactorPtr>& charactors,
                                                    int64_t nowTicks) {
  for (const auto& c : charactors) eternalScoutedCharactors_.emplace_back(nowTicks, c);
}

// Compares ids, since the list holds copies and pointers would not match. A character scouted in
// two runs loses both entries; an entry without a character is passed over and stays.
void StrategyBattleOnlineData::RemoveEternalScoutedCharactor(const core::Charactor& charactor) {
  std::erase_if(eternalScoutedCharactors_, [&](const EternalScoutedCharactor& e) {
    return e.GetCharactor() && e.GetCharactor()->id == charactor.id;
  });
}

// The eternal scouted list and the hi, unsent and total scores stay, as they outlive a run.
void StrategyBattleOnlineData::Reset() {
  yourTeamHitpoint_ = kStartHitpoint;
  rivalTeam_.reset();
  yourTeam_.reset();
  yourTeamScouted_.clear();
  consecutiveWins_ = 0;
  status_ = OnlineStatus::StandBy;
}

void StrategyBattleOnlineData::DecideYourTeam(const std::vector<core::CharactorPtr>& team) {
  yourTeam_ = FirstSix(team);
  status_ = OnlineStatus::YourTeamDecided;
}

void StrategyBattleOnlineData::DecideRivalTeam(const std::vector<core::CharactorPtr>& team) {
  rivalTeam_ = FirstSix(team);
  status_ = OnlineStatus::RivalTeamDecided;
}

void StrategyBattleOnlineData::WinBattle(int32_t yourTeamHitpoint) {
  yourTeamHitpoint_ = yourTeamHitpoint;
  ++consecutiveWins_;
  status_ = OnlineStatus::BattleWin;
}

// Dropping the rival makes GetRivalTeam return nullopt until the next DecideRivalTeam. The scouted
// list grows through the run and is archived by LoseBattle.
void StrategyBattleOnlineData::Scouted(core::CharactorPtr scoutedCharactor) {
  yourTeamScouted_.push_back(std::move(scoutedCharactor));
  rivalTeam_.reset();
  status_ = OnlineStatus::Scouted;
}

void StrategyBattleOnlineData::LoseBattle(int64_t nowTicks) {
  // With a hi score of 10 and 3 unsent, a run of three wins scores 6: the hi score stays 10,
  // unsent becomes 6 and the total grows by 6. The wins are not cleared here, so a second call
  // would add the same score and characters again.
  const int32_t score = GetScore();
  hiScore_ = std::max(hiScore_, score);
  unSentedScore_ = std::max(unSentedScore_, score);
  totalScore_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{totalScore_} + score, INT32_MIN, INT32_MAX));
  AddScoutedCharactors(yourTeamScouted_, nowTicks);
  status_ = OnlineStatus::BattleLose;
}

void StrategyBattleOnlineData::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("_yourTeam");
  ProfileJson::WriteCharactors(w, yourTeam_);
  w.Key("_yourTeamScouted");
  ProfileJson::WriteCharactors(w, yourTeamScouted_);
  w.Key("_eternalScoutedCharactors").StartArray();
  for (const auto& e : eternalScoutedCharactors_) e.WriteJson(w);
  w.EndArray();
  w.Key("_yourTeamHitpoint").Int(yourTeamHitpoint_);
  w.Key("_rivalTeam");
  ProfileJson::WriteCharactors(w, rivalTeam_);
  w.Key("_consecutiveWins").Int(consecutiveWins_);
  w.Key("_hiScore").Int(hiScore_);
  w.Key("_unSentedScore").Int(unSentedScore_);
  w.Key("_totalScore").Int(totalScore_);
  w.Key("_status").Int(static_cast<int32_t>(status_));
  w.EndObject();
}

StrategyBattleOnlineData StrategyBattleOnlineData::FromJson(const platform::JsonValue& v, ReadIssues& issues) {
  StrategyBattleOnlineData d;
  d.yourTeam_ = ProfileJson::ReadCharactors(v, "_yourTeam", issues);
  if (auto list = ProfileJson::ReadCharactors(v, "_yourTeamScouted", issues)) d.yourTeamScouted_ = std::move(*list);
  if (auto list = JsonFields::ReadArray<EternalScoutedCharactor>(v, "_eternalScoutedCharactors",
                                                                 EternalScoutedCharactor::FromJson, issues))
    d.eternalScoutedCharactors_ = std::move(*list);
  JsonFields::Read(v, "_yourTeamHitpoint", d.yourTeamHitpoint_, issues);
  d.rivalTeam_ = ProfileJson::ReadCharactors(v, "_rivalTeam", issues);
  JsonFields::Read(v, "_consecutiveWins", d.consecutiveWins_, issues);
  JsonFields::Read(v, "_hiScore", d.hiScore_, issues);
  JsonFields::Read(v, "_unSentedScore", d.unSentedScore_, issues);
  JsonFields::Read(v, "_totalScore", d.totalScore_, issues);
  int32_t status = static_cast<int32_t>(d.status_);
  JsonFields::Read(v, "_status", status, issues);
  // Tested before the cast; a status added past BattleLose is refused until this bound moves.
  if (status >= static_cast<int32_t>(OnlineStatus::Invalid) && status <= static_cast<int32_t>(OnlineStatus::BattleLose))
    d.status_ = static_cast<OnlineStatus>(status);
  else
    issues.push_back("field \"_status\" is " + std::to_string(status) + ", not a gauntlet status; kept its default");
  return d;
}

}  // namespace doodle::store
