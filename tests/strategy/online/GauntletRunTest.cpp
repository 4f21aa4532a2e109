/*
 * Follows a gauntlet run through its stored record: deciding a team, choosing rivals, fighting,
 * scouting, losing and returning to the top. The record belongs to the fixture, and every
 * GauntletRun made by Run works on that same one, so the tests read results straight from data_.
 * The save callback only counts its calls in saves_, which lets a test check how often a run
 * saves. Stored sends JSON through the profile's reader, as a restart of the program would.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Json.h"
#include "store/ProfileJson.h"
#include "strategy/online/GauntletFixtures.h"
#include "strategy/online/GauntletRun.h"

namespace doodle::strategy::online {
namespace {

using testing::Ids;
using testing::Team;

constexpr int64_t kNow = 638'000'000'000'000'000;

class GauntletRunTest : public ::testing::Test {
 protected:
  // Each call makes a new object that shares nothing with earlier ones but data_, so
  // Run().Resume() acts like a fresh start.
  GauntletRun Run() {
    return GauntletRun(
        data_,
        [this]() -> Status {
          ++saves_;
          return {};
        },
        [] { return kNow; });
  }
  // The record as the profile stores it, read back.
  store::StrategyBattleOnlineData Stored(const std::string& json) {
    auto doc = platform::JsonDocument::Parse(json);
    store::ReadIssues issues;
    return store::StrategyBattleOnlineData::FromJson(doc->Root(), issues);
  }

  store::StrategyBattleOnlineData data_;
  int saves_ = 0;
};

TEST_F(GauntletRunTest, EveryStoredStatusResumesOnItsScreen) {
  const struct {
    int status;
    GauntletScreen screen;
  } cases[] = {{1, GauntletScreen::Title},  {2, GauntletScreen::StandBy}, {3, GauntletScreen::StandBy},
               {4, GauntletScreen::Result}, {5, GauntletScreen::Scout},   {6, GauntletScreen::StandBy},
               {7, GauntletScreen::Result}};
  for (const auto& c : cases) {
    // The JSON holds the status alone, so resuming must cope with a record whose other fields are
    // all absent.
    data_ = Stored("{\"_status\":" + std::to_string(c.status) + "}");
    GauntletEntry entry = Run().Resume();
    EXPECT_EQ(entry.screen, c.screen) << "status " << c.status;
    EXPECT_FALSE(entry.resetFrom) << "status " << c.status;
    EXPECT_EQ(static_cast<int>(data_.GetStatus()), c.status);
  }
  // Resuming from a valid status changes nothing and so must not save.
  EXPECT_EQ(saves_, 0);
}

TEST_F(GauntletRunTest, AStatusThatIsNoneStartsANewRunKeepingScoresAndScouted) {
  GauntletRun run = Run();
  ASSERT_TRUE(run.DecideYourTeam(Team("mine")));
  run.WinBattle(3000);
  auto scout = Team("rival")[2];
  ASSERT_TRUE(run.Scouted(scout));
  // Losing closes the first run with its one win, worth 1 point. The second run below wins too but
  // never ends.
  run.LoseBattle();
  ASSERT_TRUE(run.ToTop());
  ASSERT_TRUE(run.DecideYourTeam(Team("again")));
  run.WinBattle(2000);
  ASSERT_TRUE(run.Scouted(Team("other")[0]));

  platform::JsonWriter w;
  data_.WriteJson(w);
  std::string json = w.Take();
  const std::string scouted = "\"_status\":6";
  // Scouting left status 6, and the text is changed to 0, which is no status. The search relies on
  // the writer putting no space after the colon.
  json.replace(json.find(scouted), scouted.size(), "\"_status\":0");
  data_ = Stored(json);
  // Set back to 0 so that only the save made by Resume is counted.
  saves_ = 0;

  GauntletEntry entry = Run().Resume();
  EXPECT_EQ(entry.screen, GauntletScreen::Title);
  EXPECT_EQ(entry.resetFrom, 0);
  EXPECT_EQ(data_.GetStatus(), OnlineStatus::StandBy);
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(data_.GetHiScore(), 1);
  // Still 1, so the win of the run that was cut off adds nothing to the total.
  EXPECT_EQ(data_.GetTotalScore(), 1);
  EXPECT_EQ(data_.GetConsecutiveWins(), 0);
  EXPECT_FALSE(data_.GetYourTeam());
  // Both runs' scouted characters are kept for good.
  ASSERT_EQ(data_.GetEternalScoutedCharactors().size(), 2u);
  EXPECT_EQ(data_.GetEternalScoutedCharactors()[0].GetCharactor()->id, scout->id);
}

TEST_F(GauntletRunTest, AStoredTeamThatIsMissingOrNotSixGivesSampleKinds) {
  GauntletRun run = Run();
  GauntletTeam none = run.YourTeam();
  EXPECT_TRUE(none.samples);
  ASSERT_EQ(none.charactors.size(), 6u);
  // Kinds count from 1, the list from 0.
  for (int kind = 1; kind <= 6; ++kind)
    EXPECT_EQ(none.charactors[kind - 1]->name, core::Const::GetSampleChara(kind)->name);

  // Written straight to the record, past the run's own check, which refuses five members below.
  data_.DecideYourTeam(Team("five", 5));
  EXPECT_TRUE(run.YourTeam().samples);
  EXPECT_FALSE(run.DecideYourTeam(Team("five", 5)));

  auto six = Team("six");
  ASSERT_TRUE(run.DecideYourTeam(six));
  GauntletTeam stored = run.YourTeam();
  EXPECT_FALSE(stored.samples);
  EXPECT_EQ(Ids(stored.charactors), Ids(six));
  EXPECT_NE(stored.charactors[0], six[0]) << "the standby works on copies";
}

TEST_F(GauntletRunTest, ARunCarriesTheCastleAndScoresItsWins) {
  GauntletRun run = Run();
  auto mine = Team("mine");
  ASSERT_TRUE(run.DecideYourTeam(mine));
  EXPECT_FALSE(run.StoredRivals());
  EXPECT_FALSE(run.DecideRivalTeam(Team("short", 4)));

  // The castle life left after each battle. The next battle must start from it, and the first
  // starts from the full 8000.
  const int32_t lives[] = {2500, 1800, 900};
  for (int battle = 0; battle < 3; ++battle) {
    auto rivals = Team("rival" + std::to_string(battle));
    ASSERT_TRUE(run.DecideRivalTeam(rivals));
    ASSERT_TRUE(run.StoredRivals());
    EXPECT_EQ(Ids(*run.StoredRivals()), Ids(rivals));
    // The rivals play the left side under the computer, the player's team the right. The first of
    // six becomes the boss and the other five the cards.
    StrategyBattleDef def = run.BattleDef(rivals, run.YourTeam().charactors);
    EXPECT_EQ(def.castleLifeLeft, 8000);
    EXPECT_EQ(def.castleLifeRight, battle == 0 ? 8000 : lives[battle - 1]);
    EXPECT_EQ(def.cpuConsecutiveWins, battle);
    EXPECT_TRUE(def.cpuLeft);
    EXPECT_EQ(def.bossLeft->id, rivals[0]->id);
    EXPECT_EQ(def.charactorsLeft.size(), 5u);
    EXPECT_EQ(def.bossRight->id, mine[0]->id);
    EXPECT_EQ(data_.GetNextScore(), battle + 1);
    ASSERT_TRUE(run.StartBattle());
    ASSERT_TRUE(run.WinBattle(lives[battle]));
    ASSERT_TRUE(run.Scouted(rivals[battle]));
    EXPECT_FALSE(run.StoredRivals()) << "scouting clears the rivals";
  }
  // The wins are worth 1, 2 and 3 points, so 6 in all, and a fourth would be worth 4.
  EXPECT_EQ(data_.GetScore(), 6);
  EXPECT_EQ(data_.GetNextScore(), 4);
  EXPECT_EQ(data_.GetYourTeamScouted().size(), 3u);
  // One save for the team, then four for each battle: rivals, start, win and scouting. That makes
  // 13, and the refused team of four saves nothing.
  EXPECT_EQ(saves_, 1 + 4 * 3);

  // Losing carries the run's 6 points into the high score, the total and the unsent score. ToTop
  // then refills the castle and keeps the high score and the scouted characters.
  ASSERT_TRUE(run.LoseBattle());
  EXPECT_EQ(data_.GetYourTeamHitPoint(), 0) << "the castle fell, whatever it went in with";
  EXPECT_EQ(data_.GetHiScore(), 6);
  EXPECT_EQ(data_.GetTotalScore(), 6);
  EXPECT_EQ(data_.GetUnSentedScore(), 6);
  EXPECT_EQ(GauntletRun::Points(data_.GetHiScore()), "6P");
  ASSERT_TRUE(run.ToTop());
  EXPECT_EQ(data_.GetStatus(), OnlineStatus::StandBy);
  EXPECT_EQ(data_.GetYourTeamHitPoint(), 8000);
  EXPECT_EQ(data_.GetHiScore(), 6);
  EXPECT_EQ(data_.GetEternalScoutedCharactors().size(), 3u);
}

TEST_F(GauntletRunTest, RivalsMayNotBeTheTeamTheScoutedOrTheOwnCharacters) {
  GauntletRun run = Run();
  auto mine = Team("mine");
  ASSERT_TRUE(run.DecideYourTeam(mine));
  auto scouted = Team("scout", 1);
  ASSERT_TRUE(run.Scouted(scouted[0]));
  auto own = Team("own", 2);
  auto ids = run.ExcludedRivalIds(own);
  // Six in the team, one scouted and two own characters make 9, since Team gives each a new id.
  EXPECT_EQ(ids.size(), 9u);
  for (const auto& c : mine) EXPECT_TRUE(ids.contains(c->id));
  EXPECT_TRUE(ids.contains(scouted[0]->id));
  EXPECT_TRUE(ids.contains(own[1]->id));
}

TEST_F(GauntletRunTest, AFailedSaveIsReported) {
  GauntletRun run(
      data_, [] { return Status{Error{"disk full"}}; }, [] { return kNow; });
  Status started = run.StartBattle();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.message(), "disk full");
  // The status changes before the save, so a failed save leaves the record in memory already at
  // BattleStart and only the returned error tells the caller.
  EXPECT_EQ(data_.GetStatus(), OnlineStatus::BattleStart);
}

}  // namespace
}  // namespace doodle::strategy::online
