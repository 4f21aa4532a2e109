/*
 * Drives the gauntlet's screens from title to result as a player would, with scenes, profile and
 * local store supplied by the shell fixture. A test first brings the stored run to a status
 * through GauntletRun, then opens a scene, presses buttons by name and steps frames until the next
 * scene is active. The run has to be stored before the scene opens, because the screens choose
 * what to show from its status. Results are checked twice: in labels and slots on screen, and in
 * the saved profile. The paint and battle scenes are not played; the tests call their
 * ShareAllScenes callbacks instead.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "platform/Json.h"
#include "platform/Settings.h"
#include "shell/LeaderBoardManager.h"
#include "shell/SceneNames.h"
#include "shell/ShareAllScenes.h"
#include "shell/ShellFixture.h"
#include "store/RemoteDatabaseFactory.h"
#include "store/RemoteRepository.h"
#include "store/Repository.h"
#include "strategy/online/GauntletFixtures.h"
#include "strategy/online/GauntletRun.h"
#include "strategy/online/scene/GauntletScreens.h"
#include "strategy/online/scene/StrategyBattleOnlineStandByManager.h"
#include "strategy/online/scene/StrategyBattleOnlineTeamEditManager.h"
#include "strategy/scene/select/CharaForUIStrategySelect.h"
#include "strategy/scene/select/PlayerUI.h"

namespace doodle::strategy::online {
namespace {

namespace scene = shell::scene;
using testing::Ids;
using testing::Team;

// A board that takes or refuses scores at once.
class Board : public shell::GameServices {
 public:
  // Handed to the callback of every ReportScore call, so a test can turn the same installed board
  // from refusing to accepting between two presses.
  bool reportOk = true;
  std::vector<int64_t> reported;
  int shown = 0;
  void Configure() override {}
  bool IsSignedIn() const override { return true; }
  void SignIn(std::function<void(bool, std::string)> done) override { done(true, ""); }
  void ReportScore(int64_t score, const std::string&, std::function<void(bool)> done) override {
    // Recorded before the answer is given, so refused attempts are in the list as well.
    reported.push_back(score);
    done(reportOk);
  }
  void ShowBoard(const std::string&) override { ++shown; }
  void LoadBoard(const std::string&, size_t, std::function<void(Result<shell::LeaderboardPage>)> done) override {
    done(shell::LeaderboardPage{});
  }
};

// Holds the helpers that prepare a run and look at the screens. The ASSERT macros inside the void
// helpers end only the helper that failed, not the test that called it.
class GauntletScreensTest : public shell::testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The team edit has static state, such as nowSelected, that outlives a fixture, so Forget is
    // called both before and after each test.
    StrategyBattleOnlineTeamEditManager::Forget();
    GauntletScreens::Register(test_.engine().scenes());
  }
  void TearDown() override {
    StrategyBattleOnlineTeamEditManager::Forget();
    ShellTest::TearDown();
  }
  // The player's own characters in the local store.
  std::vector<core::CharactorPtr> StoreOwn(int count) {
    auto own = Team("own", count);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    for (const auto& c : own) EXPECT_TRUE(store::Repository::MergeCharactor(c));
    return own;
  }
  // Gives an empty string both for a slot that does not exist and for one that shows nobody, so a
  // comparison of ids fails with a readable message instead of following a null pointer.
  std::string SlotId(std::string_view slot) {
    auto* shown = test_.Get<CharaForUIStrategySelect>(slot);
    core::CharactorPtr c = shown ? shown->Shown() : nullptr;
    return c ? c->id : "";
  }
  std::vector<std::string> SlotIds(const std::string& prefix) {
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(SlotId(prefix + std::to_string(i)));
    return ids;
  }
  // Answers of the store come from its own thread: each frame also gives it real time.
  bool StepUntil(const std::function<bool()>& done, int frames = 600) {
    // The condition is tested before every step and once more at the end, so it must bear being
    // called repeatedly. One that already holds costs no frame.
    for (int i = 0; i < frames && !done(); ++i) {
      test_.Step();
      // The first 10 frames run without a pause, which keeps quick changes quick. With the default
      // of 600 frames the other 590 sleep 5 ms each, giving a store thread about 3 s before the
      // wait fails.
      if (i >= 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // A reference into the profile in use, not a copy: a write through it changes the run without
  // going through GauntletRun.
  store::StrategyBattleOnlineData& Data() { return Profile().strategyBattleOnlineData; }
  // Builds a new run over the current profile on each call. Tests that open a scene call it again
  // afterwards, since the profile may have been read anew by then. The second callback always
  // returns 0, so nothing that depends on it varies between runs.
  GauntletRun Run() {
    return GauntletRun(
        Data(), [] { return store::UserInfo::Save(); }, [] { return int64_t{0}; });
  }
  // A stored run with `wins` won battles and, when asked, rivals for the next one.
  void StoreRun(int wins, bool withRivals) {
    // Win number n leaves 8000 - 1000 * n hit points and scouts one character, so three wins give
    // 5000 hit points and three scouted. The score grows by the number of each win: 1 + 2 + 3 = 6.
    // The prefix "beaten" plus the index gives each beaten team its own name.
    GauntletRun run = Run();
    ASSERT_TRUE(run.DecideYourTeam(Team("mine")));
    for (int i = 0; i < wins; ++i) {
      auto rivals = Team("beaten" + std::to_string(i));
      ASSERT_TRUE(run.DecideRivalTeam(rivals));
      ASSERT_TRUE(run.WinBattle(8000 - 1000 * (i + 1)));
      ASSERT_TRUE(run.Scouted(rivals[0]));
    }
    if (withRivals) {
      // Kept in rivals_ so that tests can compare the screen with the team that was stored.
      // Without rivals asked for, rivals_ stays as it was.
      ASSERT_TRUE(run.DecideRivalTeam(rivals_ = Team("rival")));
    }
  }
  void Open(std::string_view name) {
    ASSERT_TRUE(test_.Load(name));
    // Labels and slots are read right after Open, so the screen gets two frames first.
    test_.StepFrames(2);
  }
  // The result screen shows an interstitial as it opens, once one is loaded.
  void CloseAd() {
    // Returns at once when no ad is loaded, and after an accepted press without waiting for the ad
    // scene to go. The limit of 600 frames keeps an ad that never closes from hanging the test.
    for (int i = 0; i < 600 && test_.engine().scenes().IsLoaded("HouseAd"); ++i) {
      if (Shown("HouseAdClose") && test_.Press("HouseAdClose")) break;
      test_.Step();
    }
  }
  // A button that is not found also counts as not interactable.
  bool Interactable(std::string_view name) {
    auto* button = test_.Get<engine::ui::Button>(name);
    return button && button->interactable;
  }

  // The rival team last stored by StoreRun or set by a test, in slot order.
  std::vector<core::CharactorPtr> rivals_;
};

TEST_F(GauntletScreensTest, ANewProfileShowsZeroScoresAndPlayOpensTheTeamEditOnce) {
  Open(scene::StrategyBattleOnlineTitle);
  EXPECT_EQ(Label("hiScoreValueText"), "0P");
  EXPECT_EQ(Label("totalScoreValueText"), "0P");
  EXPECT_EQ(Label("messageText"), "");
  ASSERT_TRUE(test_.Press("playButton"));
  EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineTeamEdit));
}

// Both teams are decided for every row, which alone gives RivalTeamDecided, the default branch of
// the switch. Each other status is one further call away; deciding the own team again goes back to
// YourTeamDecided.
TEST_F(GauntletScreensTest, TheEntryResumesEveryStatusOnItsScreen) {
  const struct {
    OnlineStatus status;
    std::string_view screen;
  } cases[] = {
      {OnlineStatus::YourTeamDecided, scene::StrategyBattleOnlineStandBy},
      {OnlineStatus::RivalTeamDecided, scene::StrategyBattleOnlineStandBy},
      {OnlineStatus::BattleStart, scene::StrategyBattleOnlineResult},
      {OnlineStatus::BattleWin, scene::StrategyBattleOnlineScout},
      {OnlineStatus::Scouted, scene::StrategyBattleOnlineStandBy},
      {OnlineStatus::BattleLose, scene::StrategyBattleOnlineResult},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(core::ToString(c.status)));
    GauntletRun run = Run();
    ASSERT_TRUE(run.DecideYourTeam(Team("mine")));
    ASSERT_TRUE(run.DecideRivalTeam(Team("rival")));
    switch (c.status) {
      case OnlineStatus::BattleStart: ASSERT_TRUE(run.StartBattle()); break;
      case OnlineStatus::BattleWin: ASSERT_TRUE(run.WinBattle(4000)); break;
      case OnlineStatus::Scouted: ASSERT_TRUE(run.Scouted(Team("x", 1)[0])); break;
      case OnlineStatus::BattleLose: ASSERT_TRUE(run.LoseBattle()); break;
      case OnlineStatus::YourTeamDecided: ASSERT_TRUE(run.DecideYourTeam(Team("mine"))); break;
      default: break;
    }
    // Checked on the saved profile before the title opens, so a wrong screen below cannot come
    // from a wrong setup.
    ASSERT_EQ(Saved().strategyBattleOnlineData.GetStatus(), c.status);
    Open(scene::StrategyBattleOnlineTitle);
    EXPECT_TRUE(StepUntilScene(c.screen));
    ASSERT_TRUE(Run().ToTop());  // the profile was read again: a fresh run over it
  }
}

// The lost run of two wins leaves a best score and scouted characters behind. The new run started
// after it is the one whose status gets damaged, which shows that a reset touches the run but not
// the records.
TEST_F(GauntletScreensTest, AStatusThatIsNoneIsResetWithAMessageAndTheTitleStaysUsable) {
  StoreRun(2, false);
  GauntletRun run = Run();
  ASSERT_TRUE(run.LoseBattle());
  ASSERT_TRUE(run.ToTop());
  ASSERT_TRUE(run.DecideYourTeam(Team("again")));
  platform::JsonWriter w;
  Profile().WriteJson(w);
  std::string json = w.Take();
  // The value 2 is what the profile holds after DecideYourTeam, the last change made. Should the
  // text not be found, replace throws std::out_of_range and the test fails there.
  const std::string stored = "\"_status\":2";
  json.replace(json.find(stored), stored.size(), "\"_status\":0");
  ASSERT_TRUE(store_->Set("userinfo", json));
  // Drops the profile held in memory, so that the edited text is read when the title opens.
  store::UserInfo::Forget();

  Open(scene::StrategyBattleOnlineTitle);
  EXPECT_EQ(Active(), scene::StrategyBattleOnlineTitle);
  EXPECT_TRUE(log_.Contains("そんなstatusない:0"));
  EXPECT_NE(Label("messageText").find("could not be resumed"), std::string::npos) << Label("messageText");
  // 1 + 2 from the two wins of the lost run. The two characters scouted in it, one per win, are
  // still there too.
  EXPECT_EQ(Label("hiScoreValueText"), "3P");
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetStatus(), OnlineStatus::StandBy);
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetHiScore(), 3);
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetEternalScoutedCharactors().size(), 2u);
  ASSERT_TRUE(test_.Press("playButton"));
  EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineTeamEdit));
}

// The rows share one profile and their order matters: the best score goes from 0 to 1 to 6, and
// each row's newRecord depends on what the rows before it left.
TEST_F(GauntletScreensTest, TheResultShowsTheRunAndToTopStartsANewRunOnce) {
  struct Case {
    int wins;
    bool lost;
    int best;
    const char* score;
    bool newRecord;
    bool counted;
  };
  const Case cases[] = {
      {0, true, 0, "0P", true, true},     // losing the first battle is a record of 0
      {3, false, 1, "6P", false, false},  // left during a battle: shown, not counted
      {3, true, 6, "6P", true, true},     // 1 + 2 + 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // True for the second row alone. A run lost after one win sets the best score to 1, so the 6
    // points of the unfinished run can be seen not to replace it.
    if (c.best == 1) {
      StoreRun(1, true);
      ASSERT_TRUE(Run().LoseBattle());
      ASSERT_TRUE(Run().ToTop());
    }
    StoreRun(c.wins, true);
    // StartBattle without an end is how a run looks when the game was left in the middle of a
    // battle.
    Status ended = c.lost ? Run().LoseBattle() : Run().StartBattle();
    ASSERT_TRUE(ended);
    // Read after the run has ended, so a lost run's points are already in it. The screen must show
    // this value and ToTop must leave it unchanged.
    const int total = Data().GetTotalScore();
    Open(scene::StrategyBattleOnlineResult);
    EXPECT_EQ(Label("nowScoreText"), c.score);
    EXPECT_EQ(Shown("newRecordDisp"), c.newRecord);
    EXPECT_EQ(Label("hiScoreText"), std::to_string(c.best) + "P");
    EXPECT_EQ(Label("totalScoreText"), std::to_string(total) + "P");
    // The note has to contain "unfinished" exactly when the run was not counted.
    EXPECT_EQ(Label("noteText").find("unfinished") == std::string::npos, c.counted) << Label("noteText");
    CloseAd();
    ASSERT_TRUE(test_.Press("toTopButton"));
    EXPECT_FALSE(Interactable("toTopButton")) << "one press only";
    EXPECT_TRUE(StepUntilScene(scene::Title));
    const auto saved = Saved().strategyBattleOnlineData;
    EXPECT_EQ(saved.GetStatus(), OnlineStatus::StandBy);
    EXPECT_EQ(saved.GetConsecutiveWins(), 0);
    // Back to the full 8000, whatever the wins of the run had left.
    EXPECT_EQ(saved.GetYourTeamHitPoint(), 8000);
    EXPECT_EQ(saved.GetHiScore(), c.best);
    EXPECT_EQ(saved.GetTotalScore(), total);
  }
}

// With six rivals every button is shown; with two, only buttons 0 and 1. Button 1 is the one
// pressed because it exists in both cases.
TEST_F(GauntletScreensTest, TheScoutShowsOneButtonPerRivalAndScoutsOnce) {
  for (size_t count : {size_t{6}, size_t{2}}) {
    SCOPED_TRACE(count);
    StoreRun(0, false);
    rivals_ = Team("few", static_cast<int>(count));
    // A stored rival team of any size, as an older or damaged profile may hold.
    Data().DecideRivalTeam(rivals_);
    ASSERT_TRUE(Run().WinBattle(5000));
    Open(scene::StrategyBattleOnlineScout);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Shown("ScoutCharaButton" + std::to_string(i)), i < count) << i;
    EXPECT_EQ(Label("ScoutCharaButton1/Name"), rivals_[1]->name);
    // The way past scouting appears only when there is nobody to scout, as the next test shows.
    EXPECT_FALSE(Shown("toStandByButton"));
    ASSERT_TRUE(test_.Press("ScoutCharaButton1"));
    (void)test_.Press("ScoutCharaButton0");  // a second scout must not count
    EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineStandBy));
    const auto saved = Saved().strategyBattleOnlineData;
    EXPECT_EQ(saved.GetStatus(), OnlineStatus::Scouted);
    // Exactly one entry: the first press counted and the second one did not.
    EXPECT_EQ(Ids(saved.GetYourTeamScouted()), std::vector<std::string>{rivals_[1]->id});
    // Winning keeps the rival team for this screen; scouting is the step that clears it.
    EXPECT_FALSE(saved.GetRivalTeam());
    ASSERT_TRUE(Run().ToTop());
  }
}

// StoreRun without rivals followed by a win gives a won battle with no rival team. The run must
// not get stuck there, so toStandByButton takes the place of the six scout buttons.
TEST_F(GauntletScreensTest, WithNobodyToScoutTheWayLeadsToTheStandBy) {
  StoreRun(0, false);
  ASSERT_TRUE(Run().WinBattle(5000));
  Open(scene::StrategyBattleOnlineScout);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Shown("ScoutCharaButton" + std::to_string(i)));
  EXPECT_NE(Label("messageText"), "");
  ASSERT_TRUE(test_.Press("toStandByButton"));
  EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineStandBy));
}

// Two wins and a loss leave a best of 1 + 2 = 3 waiting to be sent. The score stays waiting until
// the board accepts it.
TEST_F(GauntletScreensTest, TheRankingPostsTheUnsentBestAndAfterAnErrorCanBePressedAgain) {
  auto board = std::make_shared<Board>();
  shell::LeaderBoardManager::Of(test_.engine()).Install(board, "gauntlet");
  StoreRun(2, true);
  ASSERT_TRUE(Run().LoseBattle());
  Open(scene::StrategyBattleOnlineResult);

  board->reportOk = false;
  ASSERT_TRUE(test_.Press("worldRankingButton"));
  test_.StepFrames(3);
  EXPECT_EQ(Label("worldRankingButton"), "error");
  EXPECT_TRUE(Interactable("worldRankingButton"));
  // A refusal must not clear the waiting score, or the next press would have nothing to post.
  EXPECT_EQ(Data().GetUnSentedScore(), 3);

  board->reportOk = true;
  ASSERT_TRUE(test_.Press("worldRankingButton"));
  test_.StepFrames(3);
  // The same 3 twice: once refused, once accepted. The board itself opened only after the accepted
  // post.
  EXPECT_EQ(board->reported, (std::vector<int64_t>{3, 3}));
  EXPECT_EQ(board->shown, 1);
  EXPECT_TRUE(Interactable("worldRankingButton"));
  EXPECT_EQ(Data().GetUnSentedScore(), 0);
}

// Eight characters are stored, but the one whose picture cannot be shown is left out with a log
// line, so seven are offered.
TEST_F(GauntletScreensTest, TheTeamEditDecidesSixOwnCharactersAndDrawsIntoTheChosenSlot) {
  auto own = StoreOwn(7);
  auto broken = Team("broken", 1)[0];
  broken->base64image = "bm90IGEgcGljdHVyZQ==";
  ASSERT_TRUE(store::Repository::MergeCharactor(broken));
  Open(scene::StrategyBattleOnlineTeamEdit);
  EXPECT_FALSE(Interactable("playButton"));
  // The pool is built over several frames, and the Offered buttons pressed below depend on it.
  ASSERT_TRUE(StepUntil([&] { return test_.engine().FindComponent<PlayerUI>()->IsPoolBuilt(); }));
  EXPECT_EQ(test_.engine().FindComponent<PlayerUI>()->Pool().size(), 7u) << "a picture that cannot be shown";
  EXPECT_TRUE(log_.Contains("(" + broken->id + ") is left out"));
  // Picks fill the entries in the order of the presses, not in list order: own[6] goes first and
  // own[0] is never used. The saved team at the end of the test checks this.
  for (int i : {6, 1, 2, 3, 4}) ASSERT_TRUE(test_.Press("playerUI/Offered/" + std::to_string(i)));
  EXPECT_FALSE(Interactable("playButton")) << "five of six";
  ASSERT_TRUE(test_.Press("playerUI/Offered/5"));
  EXPECT_TRUE(Interactable("playButton"));

  // Drawing the third member: the new character lands in that entry and the screen comes back.
  ASSERT_TRUE(test_.Press("playerUI/Mob2"));
  test_.engine().FindComponent<StrategyBattleOnlineTeamEditManager>()->GoToPaint(202);
  // Counted from 0 over the whole team, where Mob2 is entry 3. That entry holds own[3], the fourth
  // pick, which the drawn character replaces.
  EXPECT_EQ(StrategyBattleOnlineTeamEditManager::nowSelected, 3);
  ASSERT_TRUE(StepUntilScene(scene::Paint));
  auto drawn = Team("drawn", 1)[0];
  ASSERT_TRUE(store::Repository::MergeCharactor(drawn));
  // Stands in for a drawing finished in the paint scene: the character is stored first, then
  // handed to the callback that leads back to the team edit.
  shell::ShareAllScenes::Paint::whenCharaCreated(drawn);
  ASSERT_TRUE(StepUntilScene(scene::StrategyBattleOnlineTeamEdit));
  test_.StepFrames(2);
  EXPECT_EQ(SlotId("playerUI/Mob2"), drawn->id);
  EXPECT_TRUE(Interactable("playButton")) << "a team complete before the visit can be played";

  ASSERT_TRUE(test_.Press("playButton"));
  ASSERT_TRUE(StepUntilScene(scene::StrategyBattleOnlineStandBy));
  const auto saved = Saved().strategyBattleOnlineData;
  EXPECT_EQ(saved.GetStatus(), OnlineStatus::YourTeamDecided);
  // The other five picks survived the visit to the paint scene in their places.
  EXPECT_EQ(Ids(*saved.GetYourTeam()),
            (std::vector<std::string>{own[6]->id, own[1]->id, own[2]->id, drawn->id, own[4]->id, own[5]->id}));
}

// Three wins explain the labels: battle 3 + 1, score 1 + 2 + 3 = 6, 4 points for the next win, and
// 8000 - 3000 = 5000 hit points. Rivals are already stored, so nothing is loaded and play is
// offered at once.
TEST_F(GauntletScreensTest, TheStandByShowsStoredRivalsDecidesThemOnceAndCountsTheRun) {
  StoreRun(3, true);
  Open(scene::StrategyBattleOnlineStandBy);
  EXPECT_EQ(Label("shikakuCountText"), "Battle 4");
  EXPECT_EQ(Label("nowScoreText"), "6");
  EXPECT_EQ(Label("scoreAddText"), "SCORE +4");
  EXPECT_EQ(Label("lastLifeText"), "5000");
  EXPECT_FALSE(Shown("loadingObject"));
  EXPECT_EQ(SlotIds("rivalSlot"), Ids(rivals_));
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetStatus(), OnlineStatus::RivalTeamDecided);
  EXPECT_TRUE(Shown("playButton"));

  // Three scouted: the swap offers the team and them.
  EXPECT_FALSE(Shown("yourTeamSelectBlock"));
  auto* swap = test_.engine().FindComponent<PlayerUI>();
  ASSERT_TRUE(StepUntil([&] { return swap->IsPoolBuilt(); }));
  // The six members of the team and the three scouted characters.
  EXPECT_EQ(swap->Pool().size(), 9u);
  const auto team = Ids(*Data().GetYourTeam());
  ASSERT_TRUE(test_.Press("yourSlot3"));
  // Entries 0 to 5 of the pool are the team and 6 to 8 the scouted, so 7 is the second scouted
  // character.
  ASSERT_TRUE(test_.Press("swapPool/7"));
  EXPECT_EQ(SlotId("yourSlot3"), Data().GetYourTeamScouted()[1]->id);
  EXPECT_EQ(Ids(*Saved().strategyBattleOnlineData.GetYourTeam()), team) << "a swap is not saved";

  // A rival's slot opens the like and report window.
  ASSERT_TRUE(test_.Press("rivalSlot2"));
  EXPECT_TRUE(Shown("RateWindow"));
  EXPECT_EQ(Label("RateWindow/Name"), rivals_[2]->name);
}

// The rivals fight on the left and the player on the right, so winnerRight is a won battle. The
// rivals start with 8000, the player with the 7000 left by one earlier win.
TEST_F(GauntletScreensTest, TheStandByPlaysTheBattleAndItsEndsMoveTheRun) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "won" : "lost");
    StoreRun(1, true);
    Open(scene::StrategyBattleOnlineStandBy);
    ASSERT_TRUE(test_.Press("playButton"));
    (void)test_.Press("playButton");  // a second press must not start a second change
    using Block = shell::ShareAllScenes::StrategyBattle;
    ASSERT_TRUE(Block::bossLeft);
    EXPECT_EQ(Block::bossLeft->id, rivals_[0]->id);
    // Six members less the boss, who is passed separately.
    EXPECT_EQ(Block::charactorsRight.size(), 5u);
    EXPECT_EQ(Block::castleLifeLeft, 8000);
    EXPECT_EQ(Block::castleLifeRight, 7000);
    EXPECT_EQ(Block::battleType, Block::BattleType::Online);
    ASSERT_TRUE(StepUntilScene(scene::StrategyBattle));
    // The start is saved before any result is known. A run that stops here is found in BattleStart
    // and resumes on the result screen.
    Block::whenBattleStarted();
    EXPECT_EQ(Saved().strategyBattleOnlineData.GetStatus(), OnlineStatus::BattleStart);
    // The 2500 is the life left over. After a win it becomes the player's hit points for the next
    // battle; after a loss the run ends with the 1 point of its single win.
    Block::whenBattleEnd(Block::BattleResult(win ? Block::Winner::winnerRight : Block::Winner::winnerLeft, 2500));
    const auto saved = Saved().strategyBattleOnlineData;
    if (win) {
      EXPECT_EQ(saved.GetStatus(), OnlineStatus::BattleWin);
      EXPECT_EQ(saved.GetYourTeamHitPoint(), 2500);
      EXPECT_EQ(saved.GetConsecutiveWins(), 2);
      EXPECT_EQ(Ids(*saved.GetRivalTeam()), Ids(rivals_)) << "kept for the scout screen";
      EXPECT_TRUE(StepUntilScene(scene::StrategyBattleEnd));
    } else {
      EXPECT_EQ(saved.GetStatus(), OnlineStatus::BattleLose);
      EXPECT_EQ(saved.GetHiScore(), 1);
      EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineResult));
    }
    // Drops the won run without counting it, which is why the lost pass that follows finds a best
    // score of 1 and not the 3 of two wins.
    ASSERT_TRUE(Run().ToTop());
  }
}

// The stand-by has no battle to offer after a loss and goes back to the entry, which picks the
// result screen from the status. The total stays 1 + 2 = 3, so the detour does not count the run
// again.
TEST_F(GauntletScreensTest, TheStandByOfARunThatHasEndedLeadsBackToTheEntry) {
  StoreRun(2, true);
  ASSERT_TRUE(Run().LoseBattle());
  Open(scene::StrategyBattleOnlineStandBy);
  EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineResult));
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetStatus(), OnlineStatus::BattleLose);
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetTotalScore(), 3);
}

TEST_F(GauntletScreensTest, AMissingTeamGivesSamplesAndAFailedFetchOffersRetryAndTheWayBack) {
  GauntletRun run = Run();
  ASSERT_TRUE(run.DecideYourTeam(Team("mine")));
  // A profile whose team went missing, as an older or damaged one may be.
  platform::JsonWriter w;
  Profile().WriteJson(w);
  std::string json = w.Take();
  // 12 is the length of the searched key with its quotes and colon, so the range starts at the
  // team's value. It ends at the comma before _yourTeamScouted, which relies on the two keys being
  // written one after the other.
  const size_t from = json.find("\"_yourTeam\":") + 12;
  const size_t to = json.find(",\"_yourTeamScouted\"");
  json.replace(from, to - from, "null");
  ASSERT_TRUE(store_->Set("userinfo", json));
  store::UserInfo::Forget();

  Open(scene::StrategyBattleOnlineStandBy);
  // Sample kinds are numbered from 1, slots from 0.
  for (int kind = 1; kind <= 6; ++kind)
    EXPECT_EQ(test_.Get<CharaForUIStrategySelect>("yourSlot" + std::to_string(kind - 1))->Shown()->name,
              core::Const::GetSampleChara(kind)->name);
  // With nobody scouted there is nobody to swap in; the stand-by test with three scouted
  // characters expects this block hidden.
  EXPECT_TRUE(Shown("yourTeamSelectBlock"));
  // No online store here: the fetch fails.
  EXPECT_TRUE(Shown("loadingObject"));
  EXPECT_TRUE(Shown("retryButton"));
  EXPECT_TRUE(Shown("backToTitleButton"));
  EXPECT_FALSE(Shown("playButton"));
  ASSERT_TRUE(StepUntil([&] { return Label("loadingText").find("No rivals") != std::string::npos; }));
  EXPECT_FALSE(Shown("playButton"));
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetStatus(), OnlineStatus::YourTeamDecided);
  ASSERT_TRUE(test_.Press("retryButton"));
  // One failure from opening the screen and one from the retry.
  EXPECT_TRUE(StepUntil([&] { return log_.Count("the rival fetch failed") == 2; })) << "asked again";
  ASSERT_TRUE(test_.Press("backToTitleButton"));
  EXPECT_TRUE(StepUntilScene(scene::Title));
  // Neither the failed fetches nor leaving the screen ends the run, so the entry can resume it.
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetStatus(), OnlineStatus::YourTeamDecided);
}

// An online pool with nobody in it: six sample characters stand in, the screen says so, and they
// are stored as the rivals when shown, so the battle can start from them.
TEST_F(GauntletScreensTest, AnEmptyOnlinePoolGivesSampleRivalsAndTheScreenSaysSo) {
  // The process id in the name keeps test processes running side by side apart, and a folder left
  // by an earlier process with the same id is removed first. Cleaning up in a destructor also
  // covers a failed ASSERT, which returns early.
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("doodle-gauntlet-pool-" + std::to_string(::getpid()));
    Folder() {
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      // Uninstalled before the folder is deleted, so the repository is not left installed over
      // missing files.
      store::RemoteRepository::Install(nullptr);
      std::filesystem::remove_all(path);
    }
  } folder;
  auto database = store::RemoteDatabaseFactory::Open(platform::Settings::Parse("{}", "test"), folder.path, "sqlite");
  ASSERT_TRUE(database) << database.message();
  // The repository's answers go into this queue, which belongs to the test and is emptied only by
  // the test.
  auto answers = std::make_shared<engine::MainThreadQueue>();
  store::RemoteRepository::Install(store::RemoteRepository::Create({*database, answers, nullptr, {}, {}}));
  StoreRun(0, false);

  Open(scene::StrategyBattleOnlineStandBy);
  ASSERT_TRUE(StepUntil([&] {
    // Part of the condition on purpose: stepping frames alone would never deliver an answer, and
    // play would stay hidden until the wait ran out.
    answers->Drain();
    return Shown("playButton");
  })) << Label("loadingText");
  EXPECT_NE(Label("rivalNoteText").find("6 sample characters stand in"), std::string::npos) << Label("rivalNoteText");
  EXPECT_FALSE(Interactable("rivalSlot0")) << "a sample has nobody to like or report";
  const auto saved = Saved().strategyBattleOnlineData;
  EXPECT_EQ(saved.GetStatus(), OnlineStatus::RivalTeamDecided);
  ASSERT_TRUE(saved.GetRivalTeam());
  EXPECT_EQ(SlotIds("rivalSlot"), Ids(*saved.GetRivalTeam()));
}

}  // namespace
}  // namespace doodle::strategy::online
