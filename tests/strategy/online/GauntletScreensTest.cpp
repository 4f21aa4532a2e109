#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Json.h"
#include "shell/LeaderBoardManager.h"
#include "shell/SceneNames.h"
#include "shell/ShellFixture.h"
#include "strategy/online/GauntletFixtures.h"
#include "strategy/online/GauntletRun.h"
#include "strategy/online/scene/GauntletScreens.h"

namespace doodle::strategy::online {
namespace {

namespace scene = shell::scene;
using testing::Ids;
using testing::Team;

// A board that takes or refuses scores at once.
class Board : public shell::GameServices {
 public:
  bool reportOk = true;
  std::vector<int64_t> reported;
  int shown = 0;
  void Configure() override {}
  bool IsSignedIn() const override { return true; }
  void SignIn(std::function<void(bool, std::string)> done) override { done(true, ""); }
  void ReportScore(int64_t score, const std::string&, std::function<void(bool)> done) override {
    reported.push_back(score);
    done(reportOk);
  }
  void ShowBoard(const std::string&) override { ++shown; }
  void LoadBoard(const std::string&, size_t, std::function<void(Result<shell::LeaderboardPage>)> done) override {
    done(shell::LeaderboardPage{});
  }
};

class GauntletScreensTest : public shell::testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    GauntletScreens::Register(test_.engine().scenes());
  }
  store::StrategyBattleOnlineData& Data() { return Profile().strategyBattleOnlineData; }
  GauntletRun Run() {
    return GauntletRun(Data(), [] { return store::UserInfo::Save(); }, [] { return int64_t{0}; });
  }
  // A stored run with `wins` won battles and, when asked, rivals for the next one.
  void StoreRun(int wins, bool withRivals) {
    GauntletRun run = Run();
    ASSERT_TRUE(run.DecideYourTeam(Team("mine")));
    for (int i = 0; i < wins; ++i) {
      auto rivals = Team("beaten" + std::to_string(i));
      ASSERT_TRUE(run.DecideRivalTeam(rivals));
      ASSERT_TRUE(run.WinBattle(8000 - 1000 * (i + 1)));
      ASSERT_TRUE(run.Scouted(rivals[0]));
    }
    if (withRivals) {
      ASSERT_TRUE(run.DecideRivalTeam(rivals_ = Team("rival")));
    }
  }
  void Open(std::string_view name) {
    ASSERT_TRUE(test_.Load(name));
    test_.StepFrames(2);
  }
  // The result screen shows an interstitial as it opens, once one is loaded.
  void CloseAd() {
    for (int i = 0; i < 600 && test_.engine().scenes().IsLoaded("HouseAd"); ++i) {
      if (Shown("HouseAdClose") && test_.Press("HouseAdClose")) break;
      test_.Step();
    }
  }
  bool Interactable(std::string_view name) {
    auto* button = test_.Get<engine::ui::Button>(name);
    return button && button->interactable;
  }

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
    ASSERT_EQ(Saved().strategyBattleOnlineData.GetStatus(), c.status);
    Open(scene::StrategyBattleOnlineTitle);
    EXPECT_TRUE(StepUntilScene(c.screen));
    ASSERT_TRUE(run.ToTop());
  }
}

TEST_F(GauntletScreensTest, AStatusThatIsNoneIsResetWithAMessageAndTheTitleStaysUsable) {
  StoreRun(2, false);
  GauntletRun run = Run();
  ASSERT_TRUE(run.LoseBattle());
  ASSERT_TRUE(run.ToTop());
  ASSERT_TRUE(run.DecideYourTeam(Team("again")));
  platform::JsonWriter w;
  Profile().WriteJson(w);
  std::string json = w.Take();
  const std::string stored = "\"_status\":2";
  json.replace(json.find(stored), stored.size(), "\"_status\":0");
  ASSERT_TRUE(store_->Set("userinfo", json));
  store::UserInfo::Forget();

  Open(scene::StrategyBattleOnlineTitle);
  EXPECT_EQ(Active(), scene::StrategyBattleOnlineTitle);
  EXPECT_TRUE(log_.Contains("そんなstatusない:0"));
  EXPECT_NE(Label("messageText").find("could not be resumed"), std::string::npos) << Label("messageText");
  EXPECT_EQ(Label("hiScoreValueText"), "3P");
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetStatus(), OnlineStatus::StandBy);
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetHiScore(), 3);
  EXPECT_EQ(Saved().strategyBattleOnlineData.GetEternalScoutedCharactors().size(), 2u);
  ASSERT_TRUE(test_.Press("playButton"));
  EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineTeamEdit));
}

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
    if (c.best == 1) {
      StoreRun(1, true);
      ASSERT_TRUE(Run().LoseBattle());
      ASSERT_TRUE(Run().ToTop());
    }
    StoreRun(c.wins, true);
    Status ended = c.lost ? Run().LoseBattle() : Run().StartBattle();
    ASSERT_TRUE(ended);
    const int total = Data().GetTotalScore();
    Open(scene::StrategyBattleOnlineResult);
    EXPECT_EQ(Label("nowScoreText"), c.score);
    EXPECT_EQ(Shown("newRecordDisp"), c.newRecord);
    EXPECT_EQ(Label("hiScoreText"), std::to_string(c.best) + "P");
    EXPECT_EQ(Label("totalScoreText"), std::to_string(total) + "P");
    EXPECT_EQ(Label("noteText").empty(), c.counted);
    CloseAd();
    ASSERT_TRUE(test_.Press("toTopButton"));
    EXPECT_FALSE(Interactable("toTopButton")) << "one press only";
    EXPECT_TRUE(StepUntilScene(scene::Title));
    const auto saved = Saved().strategyBattleOnlineData;
    EXPECT_EQ(saved.GetStatus(), OnlineStatus::StandBy);
    EXPECT_EQ(saved.GetConsecutiveWins(), 0);
    EXPECT_EQ(saved.GetYourTeamHitPoint(), 8000);
    EXPECT_EQ(saved.GetHiScore(), c.best);
    EXPECT_EQ(saved.GetTotalScore(), total);
  }
}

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
    EXPECT_FALSE(Shown("toStandByButton"));
    ASSERT_TRUE(test_.Press("ScoutCharaButton1"));
    (void)test_.Press("ScoutCharaButton0");  // a second scout must not count
    EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineStandBy));
    const auto saved = Saved().strategyBattleOnlineData;
    EXPECT_EQ(saved.GetStatus(), OnlineStatus::Scouted);
    EXPECT_EQ(Ids(saved.GetYourTeamScouted()), std::vector<std::string>{rivals_[1]->id});
    EXPECT_FALSE(saved.GetRivalTeam());
    ASSERT_TRUE(Run().ToTop());
  }
}

TEST_F(GauntletScreensTest, WithNobodyToScoutTheWayLeadsToTheStandBy) {
  StoreRun(0, false);
  ASSERT_TRUE(Run().WinBattle(5000));
  Open(scene::StrategyBattleOnlineScout);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(Shown("ScoutCharaButton" + std::to_string(i)));
  EXPECT_NE(Label("messageText"), "");
  ASSERT_TRUE(test_.Press("toStandByButton"));
  EXPECT_TRUE(StepUntilScene(scene::StrategyBattleOnlineStandBy));
}

TEST_F(GauntletScreensTest, TheRankingPostsTheUnsentBestAndAfterAnErrorCanBePressedAgain) {
  auto board = std::make_shared<Board>();
  shell::LeaderBoardManager::Install(board, "gauntlet", &test_.engine());
  StoreRun(2, true);
  ASSERT_TRUE(Run().LoseBattle());
  Open(scene::StrategyBattleOnlineResult);

  board->reportOk = false;
  ASSERT_TRUE(test_.Press("worldRankingButton"));
  test_.StepFrames(3);
  EXPECT_EQ(Label("worldRankingButton"), "error");
  EXPECT_TRUE(Interactable("worldRankingButton"));
  EXPECT_EQ(Data().GetUnSentedScore(), 3);

  board->reportOk = true;
  ASSERT_TRUE(test_.Press("worldRankingButton"));
  test_.StepFrames(3);
  EXPECT_EQ(board->reported, (std::vector<int64_t>{3, 3}));
  EXPECT_EQ(board->shown, 1);
  EXPECT_TRUE(Interactable("worldRankingButton"));
  EXPECT_EQ(Data().GetUnSentedScore(), 0);
}

}  // namespace
}  // namespace doodle::strategy::online
