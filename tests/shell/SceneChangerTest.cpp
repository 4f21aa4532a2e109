/*
 * Drives the scene changer inside a test engine: a test loads a starting scene, makes a request,
 * steps frames and looks at what is active. A request answers at once whether it was accepted,
 * while the new scene arrives over later frames. Data for the next scene travels in the static
 * fields of ShareAllScenes, which the battle requests fill during the call, so those fields can be
 * checked before a frame is stepped. The last tests cover a detail scene laid over the roster and
 * the ranked list of stored characters.
 */
#include <gtest/gtest.h>

#include "core/Const.h"
#include "shell/CharaChoosesCharactor.h"
#include "shell/SceneChanger.h"
#include "shell/ShellFixture.h"

namespace doodle::shell::testing {
namespace {

using SB = ShareAllScenes::StrategyBattle;

// Takes consecutive sample numbers, so Team(8, 2) holds samples 8 and 9. The tests rely on this to
// tell which member became the boss and which were kept. A count of 0 gives an empty team.
std::vector<core::CharactorPtr> Team(int first, int count) {
  std::vector<core::CharactorPtr> team;
  for (int i = 0; i < count; ++i) team.push_back(core::Const::GetSampleChara(first + i));
  return team;
}

class SceneChangerTest : public ShellTest {};

TEST_F(SceneChangerTest, ChangesBehindTheOverlayWithRealProgressAndNormalTime) {
  ASSERT_TRUE(test_.Load("Battle"));
  // Time is stopped first, so the scale of 1 checked at the end has to come from the change
  // itself.
  test_.engine().SetTimeScale(0);
  ASSERT_TRUE(Changer().GoToTitle());
  EXPECT_TRUE(test_.engine().scenes().IsLoaded("Loading"));
  EXPECT_TRUE(Changer().IsChanging());
  // Starts below any real progress, so the first reading passes. Later readings may repeat a value
  // but must not fall.
  float lastProgress = -1;
  // The limit of ten steps makes a change that hangs fail at the check below instead of looping
  // forever.
  for (int i = 0; i < 10 && Active() != "Title"; ++i) {
    test_.Step();
    if (auto load = SceneChanger::CurrentLoad()) {
      EXPECT_GE(load->progress(), lastProgress);
      lastProgress = load->progress();
    }
  }
  EXPECT_EQ(Active(), "Title");
  // Also shows that a load was seen at all, because without a reading the value would still be -1.
  EXPECT_GT(lastProgress, 0.0f);
  // The overlay may outlive the switch of scenes by a frame, so it is checked after one more step.
  test_.Step();
  EXPECT_FALSE(test_.engine().scenes().IsLoaded("Loading"));
  EXPECT_EQ(test_.engine().time().timeScale, 1.0f);
  EXPECT_EQ(ShareAllScenes::Title::beforeScene, "Battle");
}

TEST_F(SceneChangerTest, IgnoresRequestsWhileAChangeIsPending) {
  ASSERT_TRUE(test_.Load("Title"));
  ASSERT_TRUE(Changer().GoToBattleLocalSelect());
  EXPECT_FALSE(Changer().GoToTheSameTitle());
  EXPECT_FALSE(Changer().GoToBattle(core::Const::BattleType::VsOnline, Team(8, 2), {1, 2}));
  EXPECT_FALSE(ShareAllScenes::Battle::charactors.has_value());  // a refused request fills nothing
  ASSERT_TRUE(StepUntilScene("BattleLocalSelect"));
  // Ten more frames give a request that was queued instead of dropped the time to show itself.
  test_.StepFrames(10);
  EXPECT_EQ(Active(), "BattleLocalSelect");
}

TEST_F(SceneChangerTest, AnUnknownSceneLeavesUsHereAndTakesRequestsAgain) {
  ASSERT_TRUE(test_.Load("Title"));
  // The request is accepted although the scene does not exist, and the failure comes out while
  // frames are stepped. The pending state and the overlay must both be cleared then, or the last
  // request of this test would be refused.
  ASSERT_TRUE(Changer().ChangeTo("NoSuchScene"));
  test_.StepFrames(5);
  EXPECT_EQ(Active(), "Title");
  EXPECT_FALSE(Changer().IsChanging());
  EXPECT_FALSE(test_.engine().scenes().IsLoaded("Loading"));
  EXPECT_TRUE(Changer().GoToBattleLocalSelect());
}

TEST_F(SceneChangerTest, FirstTitleStartSeesNoPreviousScene) {
  ASSERT_TRUE(test_.Load("Title"));
  EXPECT_EQ(ShareAllScenes::Title::beforeScene, "");
}

TEST_F(SceneChangerTest, StandbyIsStoredAndSavedBeforeLeaving) {
  ASSERT_TRUE(test_.Load("Title"));
  ASSERT_TRUE(Changer().GoToBattleStandBy(core::Const::BattleType::VsLocal, Team(8, 2), {1500, 1510}));
  // No frame has been stepped since the request, so what is read back here was saved inside the
  // call.
  const auto saved = Saved();
  EXPECT_EQ(saved.StandbyBattleType, core::Const::BattleType::VsLocal);
  ASSERT_TRUE(saved.StandbyCharactors.has_value());
  EXPECT_EQ(saved.StandbyCharactors->size(), 2u);
  EXPECT_EQ(saved.StandbyCharactorRates, (std::vector<int32_t>{1500, 1510}));
  EXPECT_TRUE(StepUntilScene("BattleStandBy"));
}

TEST_F(SceneChangerTest, GauntletBattleTakesBossesAndCarriedCastleLife) {
  ASSERT_TRUE(test_.Load("Title"));
  // Damage from earlier battles carries over: 8000 - 1500 leaves the 6500 expected for the right
  // side below, while the rival on the left starts with the full 8000.
  Profile().strategyBattleOnlineData.DeleteYourTeamHitpoint(1500);
  int wins = 0, losses = 0, starts = 0;
  ASSERT_TRUE(Changer().GoToStrategyBattleOnline(
      Team(8, 6), Team(20, 6), [&] { ++losses; }, [&] { ++starts; }, [&](SB::BattleResult) { ++wins; }));
  // The first member of each team becomes its boss and leaves the line, so six cards give one boss
  // and five fighters.
  EXPECT_EQ(SB::bossLeft, core::Const::GetSampleChara(8));
  EXPECT_EQ(SB::bossRight, core::Const::GetSampleChara(20));
  EXPECT_EQ(SB::charactorsLeft.size(), 5u);
  EXPECT_EQ(SB::charactorsRight.size(), 5u);
  EXPECT_EQ(SB::castleLifeLeft, 8000);
  EXPECT_EQ(SB::castleLifeRight, 6500);
  EXPECT_EQ(SB::timeLimit, 240);
  EXPECT_EQ(SB::battleType, SB::BattleType::Online);
  // The player fights on the right, so winnerRight alone counts as a win. An Invalid result goes
  // to the loss callback together with winnerLeft, which makes one win and two losses.
  SB::whenBattleEnd(SB::BattleResult(SB::Winner::winnerRight, 10));
  SB::whenBattleEnd(SB::BattleResult(SB::Winner::Invalid, 0));
  SB::whenBattleEnd(SB::BattleResult(SB::Winner::winnerLeft, 0));
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(losses, 2);
  ASSERT_TRUE(StepUntilScene("StrategyBattle"));

  // An offline battle afterwards does not call the gauntlet's start action.
  ASSERT_TRUE(
      Changer().GoToStrategyBattle(Team(8, 3), Team(11, 1)[0], Team(12, 3), Team(15, 1)[0], 180, 3000, nullptr));
  // The callback sits in a static field that outlives the scene, so an offline request has to
  // reset it or the gauntlet's action would still be there.
  EXPECT_FALSE(SB::whenBattleStarted);
  EXPECT_EQ(SB::battleType, SB::BattleType::Offline);
  // The single castle life argument, 3000, is used for both sides, and the damage carried by the
  // online profile plays no part.
  EXPECT_EQ(SB::castleLifeLeft, 3000);
  EXPECT_EQ(SB::castleLifeRight, 3000);
  EXPECT_EQ(starts, 0);
}

TEST_F(SceneChangerTest, GauntletBattleRefusesAnEmptyTeamBeforeLoading) {
  ASSERT_TRUE(test_.Load("Title"));
  // The first team is the rival's, as the message shows. The refusal comes before the change
  // starts, so there is no pending state or overlay to undo.
  Status refused = Changer().GoToStrategyBattleOnline({}, Team(8, 2), nullptr, nullptr, nullptr);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.message().find("rival team has 0"), std::string::npos);
  EXPECT_FALSE(Changer().IsChanging());
  EXPECT_FALSE(test_.engine().scenes().IsLoaded("Loading"));
}

TEST_F(SceneChangerTest, BattleEndDropsTheBossOfSixCardSides) {
  ASSERT_TRUE(test_.Load("Title"));
  ASSERT_TRUE(Changer().GoToStrategyBattleEnd(Team(8, 1)[0], Team(9, 1)[0], Team(10, 6), Team(20, 4),
                                              SB::BattleResult(SB::Winner::winnerLeft, 77), nullptr));
  // Six cards are read as a boss and five fighters: sample 10 is dropped and 11 moves to the
  // front. The other side has four cards and keeps them all.
  EXPECT_EQ(SB::charactorsLeft.size(), 5u);
  EXPECT_EQ(SB::charactorsLeft.front(), core::Const::GetSampleChara(11));
  EXPECT_EQ(SB::charactorsRight.size(), 4u);
  EXPECT_EQ(SB::battleResult.yourRemainLife(), 77);
  EXPECT_EQ(SB::battleType, SB::BattleType::Offline);
}

TEST_F(SceneChangerTest, DetailOpensOverTheRosterAndClosesWithoutReloadingIt) {
  ASSERT_TRUE(test_.Load("CharaChoose"));
  // Kept for the comparison by address at the end. A reload would build the roster's nodes again,
  // so the same pointer means the scene stayed loaded underneath.
  engine::Node* rosterPanel = test_.Find("ComingSoonPanel");
  ASSERT_TRUE(Changer().AddSceneCharaDetail(CharaDetailInterface::Create(core::Const::GetSampleChara(9), 1500)));
  test_.StepFrames(6);
  EXPECT_TRUE(test_.engine().scenes().IsLoaded("CharaDetail"));
  EXPECT_FALSE(test_.engine().scenes().IsLoaded("Loading"));
  EXPECT_EQ(CharaDetailInterface::instance->rate, 1500);
  Changer().UnloadSceneCharaDetail();
  test_.Step();
  EXPECT_FALSE(test_.engine().scenes().IsLoaded("CharaDetail"));
  EXPECT_EQ(Active(), "CharaChoose");
  EXPECT_EQ(test_.Find("ComingSoonPanel"), rosterPanel);
}

TEST_F(SceneChangerTest, LocalRosterIsRankedByRatingThenScoutedCharacters) {
  auto a = core::Const::GetSampleChara(8), b = core::Const::GetSampleChara(9), c = core::Const::GetSampleChara(10);
  // Two characters share the rate 1500 on purpose. The checks below still expect a fixed order,
  // with b, which is also stored first, ahead of c.
  for (auto& [chara, rate] : {std::pair{a, 1600}, std::pair{b, 1500}, std::pair{c, 1500}}) {
    ASSERT_TRUE(store::Repository::MergeCharactor(chara));
    ASSERT_TRUE(store::Repository::MergeRate(*store::Repository::NewRate(chara->id, rate)));
  }
  Profile().strategyBattleOnlineData.AddScoutedCharactors({core::Const::GetSampleChara(12)}, 100);
  auto rows = CharaChoosesCharactor::GetLocalCharactors(false);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*rows)[i].rank, i + 1);
  EXPECT_EQ((*rows)[0].charactor->id, a->id);
  EXPECT_EQ((*rows)[0].rate, 1600);
  EXPECT_EQ((*rows)[1].charactor->id, b->id);
  EXPECT_EQ((*rows)[2].charactor->id, c->id);
  // With true, the scouted character follows the rated ones. Its rank runs on to 4, and its rate
  // is 0 because none was stored for it.
  auto withScouted = CharaChoosesCharactor::GetLocalCharactors(true);
  ASSERT_TRUE(withScouted);
  ASSERT_EQ(withScouted->size(), 4u);
  EXPECT_EQ((*withScouted)[3].rank, 4);
  EXPECT_EQ((*withScouted)[3].rate, 0);
}

}  // namespace
}  // namespace doodle::shell::testing
