/*
 * Moves a gauntlet run from step to step: teams decided, battle started, won or lost, then
 * scouting. A step checks its input where needed, changes the stored run data and then saves it,
 * returning the save's outcome. When a run is picked up again, the stored status chooses the
 * screen, and a battle definition is built from the teams passed in and the castle life kept in
 * the run.
 */
#include "strategy/online/GauntletRun.h"

#include "engine/Log.h"
#include "store/EternalScoutedCharactor.h"

namespace doodle::strategy::online {

GauntletRun::GauntletRun(store::StrategyBattleOnlineData& data, std::function<Status()> save,
                         std::function<int64_t()> nowTicks)
    : data_(data), save_(std::move(save)), nowTicks_(std::move(nowTicks)) {}

Status GauntletRun::Saved(const char* step) {
  // Without a save function every step counts as saved.
  if (!save_) return {};
  Status saved = save_();
  // A failed save is logged and returned, but the change to the data is not undone.
  if (!saved) engine::Log::Error(std::string("gauntlet: the run is not saved after ") + step + ": " + saved.message());
  return saved;
}

GauntletScreen GauntletRun::ScreenFor(OnlineStatus status) {
  switch (status) {
    case OnlineStatus::YourTeamDecided:
    case OnlineStatus::RivalTeamDecided:
    case OnlineStatus::Scouted: return GauntletScreen::StandBy;
    // A run left in mid-battle comes back at the result screen, the same as a lost one.
    case OnlineStatus::BattleStart:
    case OnlineStatus::BattleLose: return GauntletScreen::Result;
    case OnlineStatus::BattleWin: return GauntletScreen::Scout;
    default: return GauntletScreen::Title;
  }
}

GauntletEntry GauntletRun::Resume() {
  const OnlineStatus status = data_.GetStatus();
  const auto value = static_cast<int32_t>(status);
  // Relies on the status values running without gaps from StandBy to BattleLose; a value in range
  // without a case of its own in ScreenFor, such as StandBy, goes to the title.
  if (value >= static_cast<int32_t>(OnlineStatus::StandBy) && value <= static_cast<int32_t>(OnlineStatus::BattleLose))
    return {ScreenFor(status), std::nullopt};
  engine::Log::Error("そんなstatusない:" + std::to_string(value));
  // Nothing of the broken run can be resumed, but what the player earned stays.
  data_.AddScoutedCharactors(data_.GetYourTeamScouted(), nowTicks_ ? nowTicks_() : 0);
  // Comes after the rescue above, because the scouted characters are read from the very run that
  // is reset.
  data_.Reset();
  (void)Saved("a status reset");
  return {GauntletScreen::Title, value};
}

Status GauntletRun::DecideYourTeam(const std::vector<core::CharactorPtr>& team) {
  // Both checks come before any change, so a rejected team leaves the data untouched and nothing
  // is saved.
  if (team.size() != kTeamSize)
    return Error{"a gauntlet team needs " + std::to_string(kTeamSize) + " characters, not " +
                 std::to_string(team.size())};
  for (const auto& c : team)
    if (!c) return Error{"a gauntlet team has an empty entry"};
  data_.DecideYourTeam(team);
  return Saved("deciding your team");
}

std::vector<core::CharactorPtr> GauntletRun::SampleTeam() {
  std::vector<core::CharactorPtr> team;
  for (int kind = 1; kind <= static_cast<int>(kTeamSize); ++kind)
    team.push_back(store::CopyCharactor(core::Const::GetSampleChara(kind)));
  return team;
}

GauntletTeam GauntletRun::YourTeam() const {
  auto team = data_.GetYourTeam();
  // Any size but the exact one counts as unusable, and the flag tells the caller whether samples
  // were taken.
  if (team && team->size() == kTeamSize) return {std::move(*team), false};
  engine::Log::Warning("gauntlet: the stored team has " + (team ? std::to_string(team->size()) : std::string("no")) +
                       " characters; sample kinds 1–6 stand in");
  return {SampleTeam(), true};
}

std::optional<std::vector<core::CharactorPtr>> GauntletRun::StoredRivals() const {
  auto rivals = data_.GetRivalTeam();
  if (rivals && rivals->size() == kTeamSize) return rivals;
  return std::nullopt;
}

Status GauntletRun::DecideRivalTeam(const std::vector<core::CharactorPtr>& rivals) {
  if (rivals.size() != kTeamSize)
    return Error{"a rival team needs " + std::to_string(kTeamSize) + " characters, not " +
                 std::to_string(rivals.size())};
  data_.DecideRivalTeam(rivals);
  return Saved("deciding the rivals");
}

Status GauntletRun::StartBattle() {
  data_.StartBattle();
  return Saved("the battle's start");
}

Status GauntletRun::WinBattle(int32_t yourRemainLife) {
  data_.WinBattle(yourRemainLife);
  return Saved("a won battle");
}

Status GauntletRun::LoseBattle() {
  // A lost battle is one whose last blow felled the player's castle (a draw at 0 goes to the
  // rivals), so the run ends with nothing left of it rather than the life it went in with.
  data_.DeleteYourTeamHitpoint(data_.GetYourTeamHitPoint());
  data_.LoseBattle(nowTicks_ ? nowTicks_() : 0);
  return Saved("a lost battle");
}

Status GauntletRun::Scouted(const core::CharactorPtr& charactor) {
  if (!charactor) return Error{"nobody to scout"};
  data_.Scouted(store::CopyCharactor(charactor));
  return Saved("scouting");
}

Status GauntletRun::ToTop() {
  data_.Reset();
  return Saved("a finished run");
}

// Gathers ids from three sources: the given characters, the run's team and those scouted so far.
// The team is read as stored, so one of the wrong size still counts and the samples of YourTeam
// are not added.
std::set<std::string> GauntletRun::ExcludedRivalIds(const std::vector<core::CharactorPtr>& own) const {
  std::set<std::string> ids;
  for (const auto& c : own)
    if (c) ids.insert(c->id);
  if (auto team = data_.GetYourTeam())
    for (const auto& c : *team)
      if (c) ids.insert(c->id);
  for (const auto& c : data_.GetYourTeamScouted())
    if (c) ids.insert(c->id);
  return ids;
}

// The first character is the boss and the rest the hand, so a team of six makes a boss and five
// cards. An empty list leaves its side unset.
StrategyBattleDef GauntletRun::BattleDef(const std::vector<core::CharactorPtr>& rivals,
                                         const std::vector<core::CharactorPtr>& yours) const {
  StrategyBattleDef def;
  if (!rivals.empty()) {
    def.bossLeft = rivals.front();
    def.charactorsLeft.assign(rivals.begin() + 1, rivals.end());
  }
  if (!yours.empty()) {
    def.bossRight = yours.front();
    def.charactorsRight.assign(yours.begin() + 1, yours.end());
  }
  def.castleLifeLeft = kRivalCastleLife;
  // The player's castle starts with the life left in the run, while the rivals' starts from a
  // fixed value.
  def.castleLifeRight = data_.GetYourTeamHitPoint();
  def.timeLimit = kTimeLimit;
  def.cpuLeft = true;
  def.cpuConsecutiveWins = data_.GetConsecutiveWins();
  return def;
}

std::string GauntletRun::Points(int32_t points) { return std::to_string(points) + "P"; }

}  // namespace doodle::strategy::online
