/*
 * Plays the gauntlet, a row of online team battles, from the title screen. A run goes from picking
 * a team to the standby with its rivals, then the battle; a win leads to scouting one rival and
 * back to the standby, a loss to the result. The status of the run is saved at each stage, and
 * entering again must land on the screen for that status. The tests therefore compare the screen,
 * the data in memory and the saved profile. One test plays a whole run, one enters in every
 * status, and one checks which rivals can be opened.
 */
#include <string>
#include <vector>

#include "road/RoadFixture.h"
#include "strategy/Damageable.h"
#include "strategy/online/GauntletRun.h"
#include "strategy/online/scene/StrategyBattleOnlineStandByManager.h"
#include "strategy/scene/StrategyBattleManager.h"
#include "strategy/scene/select/CharaForUIStrategySelect.h"

namespace doodle::road {
namespace {

namespace scene = shell::scene;
using strategy::online::GauntletRun;
using strategy::online::OnlineStatus;

// The gauntlet from the title, over the real stores: the embedded online pool gives the rivals.
class GauntletRoadTest : public RoadTest {
 protected:
  // Six characters make one full team, a boss and five members. They and the unlock time are
  // stored before the test starts the game.
  void SetUp() override {
    RoadTest::SetUp();
    for (int kind = 1; kind <= 6; ++kind) own_.push_back(StoredCharactor(kind, 1500));
    Profile().StrategyOnlineUnlockTicks = Game().clock.NowTicks() + engine::kTicksPerDay;
    ASSERT_TRUE(store::UserInfo::Save());
  }
  store::StrategyBattleOnlineData& Data() { return Profile().strategyBattleOnlineData; }
  // Reads the saved profile and not the data in memory, so a status that was changed but never
  // saved shows up as a failure.
  OnlineStatus SavedStatus() { return SavedProfile().strategyBattleOnlineData.GetStatus(); }

  void EnterGauntlet() {
    ASSERT_TRUE(WaitForScene(scene::Title));
    AnswerReviewPrompt();
    ASSERT_TRUE(PressWhenReady("toStrategyBattleOnlineButton"));
  }
  // Waits for the standby's rivals, then fights.
  void FightFromStandBy() {
    ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineStandBy));
    // The button is ready only when the rivals have been fetched, hence the longer wait; the
    // loading text explains a failure.
    ASSERT_TRUE(PressWhenReady("playButton", 20)) << TextOf("loadingText");
    ASSERT_TRUE(WaitForScene(scene::StrategyBattle));
  }
  // Special moves land on one castle until it falls; the end screen follows 4 s later.
  void Topple(strategy::Side side) {
    auto* manager = strategy::StrategyBattleManager::instance;
    ASSERT_NE(manager, nullptr);
    // Battle and castle belong to the running scene, so they are looked up anew for each fight and
    // not kept.
    strategy::StrategyBattle& battle = manager->Battle();
    const strategy::Damageable* castle =
        battle.DamageableOf({strategy::EntityKind::Castle, static_cast<uint64_t>(side)});
    ASSERT_NE(castle, nullptr);
    const core::CharactorPtr striker = own_[0];
    // A frame follows each hit, so the battle can take it in before the end is checked. The limit
    // of 2000 hits stops the loop if the castle never falls.
    for (int i = 0; i < 2000 && !battle.IsBattleEnd(); ++i) {
      castle->AttackedHissatsu(striker);
      Frames(1);
    }
    ASSERT_TRUE(battle.IsBattleEnd());
  }

  // Gives "" both for a missing widget and for an empty slot, so it can be polled while a scene is
  // still loading.
  std::string InSlotId(std::string_view slot) {
    auto* shown = Game().Get<strategy::CharaForUIStrategySelect>(slot);
    core::CharactorPtr c = shown ? shown->Shown() : nullptr;
    return c ? c->id : "";
  }

  std::vector<core::CharactorPtr> own_;
};

TEST_F(GauntletRoadTest, ARunFromTheTitleWinsScoutsSwapsWinsLosesAndGoesBackToTheTop) {
  StartGame();
  EnterGauntlet();
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineTitle));
  EXPECT_EQ(TextOf("hiScoreValueText"), "0P");
  ASSERT_TRUE(Press("playButton"));

  // The team: the picker fills boss, then members one to five.
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineTeamEdit));
  // A team that is not complete must not be able to start.
  EXPECT_FALSE(Game().Get<engine::ui::Button>("playButton")->interactable);
  // The order of picking decides the places: the first one offered becomes the boss, which the
  // third battle checks against own_[0].
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(PressWhenReady("playerUI/Offered/" + std::to_string(i)));
  ASSERT_TRUE(PressWhenReady("playButton"));
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineStandBy));
  ASSERT_TRUE(StepUntil([&] { return Shown("playButton"); })) << TextOf("loadingText");
  EXPECT_EQ(SavedStatus(), OnlineStatus::RivalTeamDecided) << "the fetched rivals are stored when shown";
  EXPECT_EQ(TextOf("scoreAddText"), "SCORE +1");
  EXPECT_EQ(TextOf("lastLifeText"), "8000");
  EXPECT_TRUE(Shown("yourTeamSelectBlock")) << "nothing scouted yet";
  const engine::Rect block = Game().Find("yourTeamSelectBlock")->WorldRect();
  for (int i = 0; i < 6; ++i) {
    const engine::Rect slot = Game().Find("yourSlot" + std::to_string(i))->WorldRect();
    // The block must lie wholly above or wholly below each slot. Heights that only touch are
    // allowed, and the test holds whichever way y runs.
    EXPECT_TRUE(slot.y + slot.height <= block.y || slot.y >= block.y + block.height)
        << "the team is hidden by the block";
  }

  FightFromStandBy();
  // The status is saved while the fight is still going on. Entering again from here leads to the
  // result, as the table in the next test shows, so leaving does not give the battle a second try.
  EXPECT_EQ(SavedStatus(), OnlineStatus::BattleStart);
  // The player has the right side, so the fall of the left castle is a win.
  Topple(strategy::Side::Left);
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleEnd, 10));
  EXPECT_EQ(SavedStatus(), OnlineStatus::BattleWin);
  // What is left of the castle's life carries over: the next standby must show this number and the
  // next battle must start with it.
  const int32_t life = Data().GetYourTeamHitPoint();
  ASSERT_TRUE(PressWhenReady("OnlineNextButton"));

  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineScout));
  // A copy, because the next standby brings a new rival team while these ids are still needed.
  const auto rivals = *Data().GetRivalTeam();
  ASSERT_TRUE(Press("ScoutCharaButton2"));
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineStandBy));
  ASSERT_EQ(Data().GetYourTeamScouted().size(), 1u);
  EXPECT_EQ(Data().GetYourTeamScouted()[0]->id, rivals[2]->id);
  // The second win in a row adds 2 points where the first added 1.
  EXPECT_EQ(TextOf("scoreAddText"), "SCORE +2");
  EXPECT_EQ(TextOf("lastLifeText"), std::to_string(life));

  // The scouted character goes into the boss slot for this battle: after the team in the pool.
  EXPECT_FALSE(Shown("yourTeamSelectBlock"));
  // The pool lists the six team members at 0 to 5, so the first scouted character is at 6.
  ASSERT_TRUE(PressWhenReady("swapPool/6"));
  ASSERT_TRUE(StepUntil([&] { return InSlotId("yourSlot0") == rivals[2]->id; }));
  FightFromStandBy();
  EXPECT_EQ(strategy::StrategyBattleManager::instance->Battle().Def().bossRight->id, rivals[2]->id);
  // The battle starts with the life left over from the last one, not with the full 8000.
  EXPECT_EQ(strategy::StrategyBattleManager::instance->Battle().Def().castleLifeRight, life);
  Topple(strategy::Side::Left);
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleEnd, 10));
  ASSERT_TRUE(PressWhenReady("OnlineNextButton"));
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineScout));
  // This second scouting is what brings the lasting collection to the two characters counted at
  // the end.
  ASSERT_TRUE(Press("ScoutCharaButton0"));

  FightFromStandBy();
  EXPECT_EQ(strategy::StrategyBattleManager::instance->Battle().Def().bossRight->id, own_[0]->id)
      << "a swap holds for one battle";
  Topple(strategy::Side::Right);
  // A loss moves on to the result by itself, with no next button to press as after a win.
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineResult, 10));
  Frames(2);
  CloseAdvertisement();
  EXPECT_EQ(TextOf("nowScoreText"), "3P") << TextOf("noteText") << " in " << Active();
  EXPECT_TRUE(Shown("newRecordDisp"));
  EXPECT_EQ(TextOf("noteText"), "2 wins in a row: 1 + 2 = 3P");
  ASSERT_TRUE(PressWhenReady("toTopButton"));
  ASSERT_TRUE(WaitForScene(scene::Title)) << Active();
  // Going back to the top clears the run but keeps the scores and the scouted characters.
  const auto saved = SavedProfile().strategyBattleOnlineData;
  EXPECT_EQ(saved.GetStatus(), OnlineStatus::StandBy);
  EXPECT_EQ(saved.GetHiScore(), 3);
  EXPECT_EQ(saved.GetTotalScore(), 3);
  EXPECT_EQ(saved.GetEternalScoutedCharactors().size(), 2u) << "the scouted stay for good";
}

TEST_F(GauntletRoadTest, EnteringAgainInEveryStatusLandsOnItsScreen) {
  // BattleStart shares its screen with BattleLose: a battle that was begun and never finished is
  // treated as over.
  const struct {
    OnlineStatus status;
    std::string_view screen;
  } cases[] = {
      {OnlineStatus::StandBy, scene::StrategyBattleOnlineTitle},
      {OnlineStatus::YourTeamDecided, scene::StrategyBattleOnlineStandBy},
      {OnlineStatus::RivalTeamDecided, scene::StrategyBattleOnlineStandBy},
      {OnlineStatus::BattleStart, scene::StrategyBattleOnlineResult},
      {OnlineStatus::BattleWin, scene::StrategyBattleOnlineScout},
      {OnlineStatus::Scouted, scene::StrategyBattleOnlineStandBy},
      {OnlineStatus::BattleLose, scene::StrategyBattleOnlineResult},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(core::ToString(c.status)));
    // The run is driven directly on the stored data, which reaches a status without playing up to
    // it.
    GauntletRun run(
        Data(), [] { return store::UserInfo::Save(); }, [] { return int64_t{0}; });
    // Clears what the previous round left behind, so each status is built from the same start.
    ASSERT_TRUE(run.ToTop());
    if (c.status != OnlineStatus::StandBy) {
      ASSERT_TRUE(run.DecideYourTeam(own_));
      std::vector<core::CharactorPtr> rivals;
      for (int kind = 20; kind < 26; ++kind) rivals.push_back(StoredCharactor(kind, 1500));
      // For YourTeamDecided no step follows, so the assert below relies on a fresh Status counting
      // as success.
      Status step;
      // The other statuses all need rivals first. After that one call jumps straight to the wanted
      // status: a win, for example, is recorded without StartBattle before it.
      if (c.status != OnlineStatus::YourTeamDecided) step = run.DecideRivalTeam(rivals);
      if (c.status == OnlineStatus::BattleStart) step = run.StartBattle();
      if (c.status == OnlineStatus::BattleWin) step = run.WinBattle(3000);
      if (c.status == OnlineStatus::Scouted) step = run.Scouted(rivals[1]);
      if (c.status == OnlineStatus::BattleLose) step = run.LoseBattle();
      ASSERT_TRUE(step);
    }
    ASSERT_EQ(Data().GetStatus(), c.status);
    // The new game has to find the status in the stores, as after a real restart.
    RestartGame(60);
    EnterGauntlet();
    ASSERT_TRUE(WaitForScene(c.screen)) << "at " << Active();
    if (c.status == OnlineStatus::BattleWin) {
      EXPECT_TRUE(Shown("ScoutCharaButton5")) << "the same six rivals";
    }
    StopGame();
    // The next round changes and saves the profile before any game runs, so the stores must be
    // open again.
    StartStores();
  }
}

TEST_F(GauntletRoadTest, OnlyDrawnRivalsOfferLikeAndReport) {
  // A run stored before a restart: its samples carry ids of that start, which no sample has now.
  std::vector<core::CharactorPtr> rivals;
  // Copies the sample before changing it, so the shared one keeps its own id and name. The new
  // name marks this copy as a player's drawing.
  auto drawn = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(7));
  drawn->id = platform::NewGuid();
  drawn->name = "Drawn by someone";
  rivals.push_back(drawn);
  for (int kind = 1; kind <= 5; ++kind) {
    // Only the id differs from the sample, so the game must know a sample by something other than
    // its id.
    auto sample = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(kind));
    sample->id = platform::NewGuid();
    rivals.push_back(sample);
  }
  GauntletRun run(
      Data(), [] { return store::UserInfo::Save(); }, [] { return int64_t{0}; });
  ASSERT_TRUE(run.DecideYourTeam(own_));
  ASSERT_TRUE(run.DecideRivalTeam(rivals));
  StartGame();
  EnterGauntlet();
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineStandBy));
  ASSERT_TRUE(StepUntil([&] { return InSlotId("rivalSlot0") == drawn->id; }));
  for (int i = 1; i <= 5; ++i) {
    const std::string slot = "rivalSlot" + std::to_string(i);
    EXPECT_FALSE(Game().Get<engine::ui::Button>(slot)->interactable) << slot;
    // Click is called on the slot itself, past the disabled button, so the slot too must refuse a
    // sample.
    Game().Get<strategy::CharaForUIStrategySelect>(slot)->Click();
    Frames(1);
    EXPECT_FALSE(Shown("RateWindow")) << slot << " is a sample";
  }
  ASSERT_TRUE(Press("rivalSlot0"));
  ASSERT_TRUE(StepUntil([&] { return Shown("RateWindow"); }));
  EXPECT_EQ(TextOf("RateWindow/Name"), "Drawn by someone");
  ASSERT_TRUE(Press("RateWindow/Close"));

  // The standby is no dead end: the title, and back to the same rivals.
  ASSERT_TRUE(PressWhenReady("leaveButton"));
  EnterGauntlet();
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleOnlineStandBy));
  ASSERT_TRUE(StepUntil([&] { return InSlotId("rivalSlot0") == drawn->id; }));
}

}  // namespace
}  // namespace doodle::road
