/*
 * Exercises the in-memory score and team keeping of an online run and of TheSameData, with no
 * repository or store behind it. A run decides teams, starts a battle, then wins and scouts in a
 * loop until a loss books the score and moves the scouted characters to the eternal list. The
 * tests also settle which side owns a character record, by changing a record after handing it over
 * and by comparing pointers.
 */
#include "store/StrategyBattleOnlineData.h"

#include <gmock/gmock.h>

#include "store/StoreFixture.h"
#include "store/TheSameData.h"

namespace doodle::store {
namespace {

using ::testing::ElementsAre;
using testing::Ids;
using testing::MakeCharactor;
using OnlineStatus = StrategyBattleOnlineData::OnlineStatus;

// Ids are the prefix and an index, so Team(2, "r") gives r0 and r1, as new records on every call.
std::vector<core::CharactorPtr> Team(int n, const std::string& prefix) {
  std::vector<core::CharactorPtr> team;
  for (int i = 0; i < n; ++i) team.push_back(MakeCharactor(prefix + std::to_string(i)));
  return team;
}

// The n-th win in a row adds n points, so three wins score 1, 3 and 6. Each Scouted call clears
// the rival team, so the loop must decide a new one before the next battle.
TEST(StrategyBattleOnlineDataTest, ARunWalksTheStatesAndALossBooksTheTriangularScore) {
  testing::LogCapture quiet;
  StrategyBattleOnlineData d;
  EXPECT_FALSE(d.GetYourTeam().has_value());
  EXPECT_TRUE(d.GetYourTeamScouted().empty());

  const auto yours = Team(8, "y");
  d.DecideYourTeam(yours);
  EXPECT_EQ(d.GetStatus(), OnlineStatus::YourTeamDecided);
  std::vector<int32_t> scores;
  for (int win = 0; win < 3; ++win) {
    d.DecideRivalTeam(Team(2, "r"));
    EXPECT_EQ(d.GetStatus(), OnlineStatus::RivalTeamDecided);
    d.StartBattle();
    EXPECT_EQ(d.GetStatus(), OnlineStatus::BattleStart);
    EXPECT_EQ(d.GetNextScore(), win + 1);
    // WinBattle takes the hit points left, not the damage: 7000, 6000, then 5000.
    d.WinBattle(8000 - 1000 * (win + 1));
    EXPECT_EQ(d.GetStatus(), OnlineStatus::BattleWin);
    scores.push_back(d.GetScore());
    d.Scouted(MakeCharactor("scout" + std::to_string(win)));
    EXPECT_EQ(d.GetStatus(), OnlineStatus::Scouted);
    EXPECT_FALSE(d.GetRivalTeam().has_value());
  }
  EXPECT_THAT(scores, ElementsAre(1, 3, 6));
  EXPECT_EQ(d.GetYourTeamHitPoint(), 5000);

  // The hit points are not clamped at zero: 5000 - 6000 stays -1000.
  d.DeleteYourTeamHitpoint(6000);
  EXPECT_EQ(d.GetYourTeamHitPoint(), -1000);
  // The loss books the run's 6 points as best, unsent and total score, and stamps each scouted
  // character with the ticks passed in.
  d.LoseBattle(1234);
  EXPECT_EQ(d.GetStatus(), OnlineStatus::BattleLose);
  EXPECT_EQ(d.GetHiScore(), 6);
  EXPECT_EQ(d.GetUnSentedScore(), 6);
  EXPECT_EQ(d.GetTotalScore(), 6);
  auto eternal = d.GetEternalScoutedCharactors();
  ASSERT_EQ(eternal.size(), 3u);
  for (const auto& e : eternal) EXPECT_EQ(e.GetScoutedDatetimeTicks(), 1234);
  EXPECT_EQ(d.GetConsecutiveWins(), 3);  // stays until Reset
  ASSERT_TRUE(d.GetYourTeam().has_value());
  // Eight characters were decided and three scouted, yet the team that comes back has six.
  EXPECT_EQ(d.GetYourTeam()->size(), 6u);

  d.Reset();
  EXPECT_EQ(d.GetStatus(), OnlineStatus::StandBy);
  EXPECT_EQ(d.GetYourTeamHitPoint(), 8000);
  EXPECT_EQ(d.GetConsecutiveWins(), 0);
  EXPECT_FALSE(d.GetYourTeam().has_value());
  EXPECT_TRUE(d.GetYourTeamScouted().empty());
  EXPECT_EQ(d.GetHiScore(), 6);
  EXPECT_EQ(d.GetEternalScoutedCharactors().size(), 3u);
}

// Best and unsent score keep the maximum, while the total adds up: 10 and then 6 give 10, 10 and
// 16. Fetching the unsent score also clears it, so a second fetch would not return the 10 again.
TEST(StrategyBattleOnlineDataTest, ALowerRunKeepsTheBestAndAHigherUnsentScore) {
  testing::LogCapture quiet;
  StrategyBattleOnlineData d;
  for (int i = 0; i < 4; ++i) d.WinBattle(8000);  // 10 points
  d.LoseBattle(1);
  d.Reset();
  for (int i = 0; i < 3; ++i) d.WinBattle(8000);  // 6 points
  d.LoseBattle(2);
  EXPECT_EQ(d.GetHiScore(), 10);
  EXPECT_EQ(d.GetUnSentedScore(), 10);
  EXPECT_EQ(d.GetTotalScore(), 16);
  EXPECT_TRUE(d.IsExistsUnSentedScore());
  EXPECT_EQ(d.GetAndSentedUnSentedScore(), 10);
  EXPECT_FALSE(d.IsExistsUnSentedScore());
}

TEST(StrategyBattleOnlineDataTest, TeamsKeepTheGivenRecordsButQueriesHandOutCopies) {
  testing::LogCapture quiet;
  StrategyBattleOnlineData d;
  const auto team = Team(2, "t");
  d.DecideYourTeam(team);
  team[0]->name = "changed after deciding";
  auto copies = d.GetYourTeam();
  ASSERT_TRUE(copies.has_value());
  EXPECT_EQ((*copies)[0]->name, "changed after deciding");  // the record itself was kept
  EXPECT_NE((*copies)[0], team[0]);
  (*copies)[0]->hitPoint = 1;
  // Changing a copy must not reach the team's record, which keeps the 900 hit points set by
  // MakeCharactor.
  EXPECT_EQ(team[0]->hitPoint, 900);

  // Unlike DecideYourTeam, this copies on the way in, so the later rename of team[1] does not
  // show.
  d.AddScoutedCharactors(team, 3);
  team[1]->name = "changed after scouting";
  auto eternal = d.GetEternalScoutedCharactors();
  EXPECT_EQ(eternal[1].GetCharactor()->name, "らくがき");
  EXPECT_NE(eternal[1].GetCharactor(), d.GetEternalScoutedCharactors()[1].GetCharactor());

  // The stored entry is a copy of team[0], so the match cannot rest on the record's address.
  d.RemoveEternalScoutedCharactor(*team[0]);
  EXPECT_EQ(d.GetEternalScoutedCharactors().size(), 1u);
}

// SentedScore clears the unsent score but not the best. After it, 5 becomes the unsent score while
// the best stays 8, and the lower 3 changes neither.
TEST(TheSameDataTest, KeepsTheBestScoresAndCopiesOpponentsOnTheWayOut) {
  testing::LogCapture quiet;
  TheSameData data;
  EXPECT_TRUE(data.GetOnlineCharas().empty());
  data.setScore(8);
  data.SentedScore();
  data.setScore(5);
  EXPECT_EQ(data.GetHiScore(), 8);
  EXPECT_EQ(data.GetUnsentScore(), 5);
  data.setScore(3);
  EXPECT_EQ(data.GetUnsentScore(), 5);

  const auto opponents = Team(2, "o");
  data.SetOnlineCharas(opponents);
  auto copies = data.GetOnlineCharas();
  EXPECT_THAT(Ids(copies), ElementsAre("o0", "o1"));
  EXPECT_NE(copies[0], opponents[0]);
}

}  // namespace
}  // namespace doodle::store
