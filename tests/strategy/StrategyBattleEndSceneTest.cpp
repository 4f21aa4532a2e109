/*
 * Plays the screen after a strategy battle frame by frame and checks its title, falling losers,
 * advertisement notice, buttons and ways out. OpenAfter fills the static StrategyBattle block as a
 * finished battle would, then Open registers the scene with fake advertisements and counting
 * wrappers and loads it. The block must be filled before that load, since the setup is taken from
 * the scene flow. From there a test pushes input, steps the engine and looks at nodes or at
 * StrategyBattleEndManager. Two tests register the scene without the fakes: one with no
 * parameters, one at the end of a played battle.
 */
#include "strategy/scene/end/StrategyBattleEndScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Const.h"
#include "engine/Random.h"
#include "engine/ui/Image.h"
#include "shell/CountingInterstitial.h"
#include "shell/ShellFixture.h"
#include "strategy/scene/StrategyBattleScene.h"
#include "strategy/scene/end/Loser.h"

namespace doodle::strategy {
namespace {

using Block = shell::ShareAllScenes::StrategyBattle;
using Winner = Block::Winner;
using engine::Key;

using shell::testing::CountingInterstitial;

// A video the test plays to its end by hand, from another thread as an ad service may.
class FakeRewarded final : public shell::RewardedAd {
 public:
  bool CanShowAd() const override { return ready; }
  // Showing uses the video up: CanShowAd is false until a test sets ready again, and onRewarded
  // waits in pending for Finish.
  void ShowAd(std::function<void()> onRewarded) override {
    ++shown;
    ready = false;
    pending = std::move(onRewarded);
  }
  // Needs a ShowAd before it, since calling an empty function throws and would end the process
  // from the worker. The join means the reward has been called by the time Finish returns.
  void Finish() {
    std::thread worker([reward = std::move(pending)] { reward(); });
    worker.join();
  }
  bool ready = true;
  int shown = 0;
  std::function<void()> pending;
};

std::vector<core::CharactorPtr> Team(int firstKind, int count) {
  std::vector<core::CharactorPtr> team;
  for (int i = 0; i < count; ++i) team.push_back(core::Const::GetSampleChara(firstKind + i));
  return team;
}

class StrategyBattleEndTest : public shell::testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine::Random::Global().InitState(5);
  }
  // The end screen of the block as the scene flow left it, with the test's advertisements.
  void Open() {
    RegisterStrategyBattleEndScene(test_.engine().scenes(), [this](engine::Engine& e) {
      StrategyEndSetup setup = StrategyEndFromSceneFlow(e);
      setup.interstitial = interstitial;
      setup.rewarded = rewarded;
      // The capture copies the scene flow's function before the assignment replaces it, so the
      // wrapper counts and then calls the real one, not itself.
      setup.suspend = [this, suspend = setup.suspend] {
        ++suspends;
        suspend();
      };
      setup.next = [this, next = setup.next] {
        ++nexts;
        next();
      };
      return setup;
    });
    ASSERT_TRUE(test_.Load(kStrategyBattleEndSceneName));
    manager = StrategyBattleEndManager::instance;
    ASSERT_NE(manager, nullptr);
  }
  void OpenAfter(bool online, Winner winner) {
    Block::battleType = online ? Block::BattleType::Online : Block::BattleType::Offline;
    // Bosses 20 and 21 lie outside both teams' kinds, 1 to 5 and 10 to 14, so no character appears
    // twice.
    Block::bossLeft = core::Const::GetSampleChara(20);
    Block::bossRight = core::Const::GetSampleChara(21);
    Block::charactorsLeft = Team(1, 5);
    Block::charactorsRight = Team(10, 5);
    Block::battleResult = Block::BattleResult(winner, 1234);
    // Online leaves the way back empty; offline it only counts, so the test sees the call without
    // a scene change.
    Block::whenBattleEndBackButton = online ? std::function<void()>{} : [this] { ++backs; };
    Open();
  }
  // Past the notice, the advertisement and the frame after it.
  void PastTheNotice() { test_.StepSeconds(StrategyBattleEndManager::kAdNoticeSeconds + 0.1); }
  std::vector<Loser*> Rain() { return test_.engine().FindComponents<Loser>(); }

  std::shared_ptr<CountingInterstitial> interstitial = std::make_shared<CountingInterstitial>();
  std::shared_ptr<FakeRewarded> rewarded = std::make_shared<FakeRewarded>();
  StrategyBattleEndManager* manager = nullptr;
  int backs = 0, suspends = 0, nexts = 0;
};

TEST_F(StrategyBattleEndTest, TheTitleNamesTheWinnerAndTheLosersRain) {
  struct Case {
    bool online;
    Winner winner;
    core::LANGUAGE language;
    std::string title;
    bool leftWon;
  };
  // An Invalid winner is shown as a win for the right side. Online the right side is the player,
  // hence You and not 2P.
  const std::vector<Case> cases{
      {false, Winner::winnerLeft, core::LANGUAGE::JAPANESE, "1Pの　しょうり！", true},
      {false, Winner::winnerLeft, core::LANGUAGE::ENGLISH, "1P victory", true},
      {false, Winner::winnerRight, core::LANGUAGE::ENGLISH, "2P victory", false},
      {false, Winner::Invalid, core::LANGUAGE::JAPANESE, "2Pの　しょうり！", false},
      {true, Winner::winnerRight, core::LANGUAGE::JAPANESE, "あなたの　しょうり！", false},
      {true, Winner::winnerRight, core::LANGUAGE::ENGLISH, "You victory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    core::translation::SetSelectLang(c.language);
    OpenAfter(c.online, c.winner);
    EXPECT_EQ(Label("TitleText"), c.title);
    EXPECT_EQ(Shown("LeftBG"), c.leftWon);
    EXPECT_EQ(Shown("RightBG"), !c.leftWon);
    const core::CharactorPtr boss = c.leftWon ? Block::bossLeft : Block::bossRight;
    EXPECT_EQ(test_.Get<engine::ui::Image>("WinnerBossImage")->picture, boss->OmoteTexture());
    // Cards are numbered from 1 and team members from 0, so WinnerImage5Image shows member 4.
    EXPECT_EQ(test_.Get<engine::ui::Image>("WinnerImage5Image")->picture,
              (c.leftWon ? Block::charactorsLeft : Block::charactorsRight)[4]->OmoteTexture());

    std::set<engine::PicturePtr> losers;
    for (const auto& chara : manager->Losers()) losers.insert(chara->OmoteTexture());
    // A set drops repeated pictures, so a size of 6 means that all six differ.
    EXPECT_EQ(losers.size(), 6u) << "five members and the boss";
    EXPECT_TRUE(losers.contains((c.leftWon ? Block::bossRight : Block::bossLeft)->OmoteTexture()));
    // Four seconds stay within the notice, so the rain is seen before the advertisement.
    test_.StepSeconds(4);
    ASSERT_FALSE(Rain().empty());
    for (Loser* loser : Rain()) EXPECT_TRUE(losers.contains(loser->node().GetComponent<engine::ui::Image>()->picture));
  }
}

TEST_F(StrategyBattleEndTest, TheNoticeCountsDownToTheAdvertisementThenBackAndTheVideoShow) {
  OpenAfter(false, Winner::winnerLeft);
  std::vector<std::string> counted;
  while (interstitial->shown == 0 && counted.size() < 1000) {
    EXPECT_FALSE(Shown("BackButton"));
    EXPECT_FALSE(Shown("RewardsVideoButton"));
    const std::string notice = Label("AdNoticeText");
    // A text is added only when it changes, so the many frames showing the same second count once.
    if (counted.empty() || counted.back() != notice) counted.push_back(notice);
    test_.Step();
  }
  ASSERT_GE(counted.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(counted.begin(), counted.begin() + 5),
            (std::vector<std::string>{"Ad after 5 seconds will be played", "Ad after 4 seconds will be played",
                                      "Ad after 3 seconds will be played", "Ad after 2 seconds will be played",
                                      "Ad after 1 seconds will be played"}));
  EXPECT_LE(counted.size(), 6u) << "at most a last 0";
  EXPECT_NEAR(test_.engine().time().time, 5.0, 0.1);
  // The buttons are expected in the frame after the advertisement, not in the one that shows it.
  test_.Step();
  EXPECT_FALSE(Shown("AdNotice"));
  EXPECT_TRUE(Shown("BackButton"));
  EXPECT_TRUE(Shown("RewardsVideoButton"));
  EXPECT_FALSE(Shown("OnlineSuspendButton"));
  EXPECT_FALSE(Shown("OnlineNextButton"));
  EXPECT_EQ(interstitial->shown, 1);

  // Escape twice in one frame, as a bouncing key sends it: one way back, not two.
  test_.input().PushKeyPress(Key::Escape);
  test_.input().PushKeyPress(Key::Escape);
  test_.Step();
  EXPECT_FALSE(test_.Get<engine::ui::Button>("BackButton")->interactable);
  (void)test_.Tap("BackButton");
  // Two key presses and a tap on the disabled button leave one call.
  EXPECT_EQ(backs, 1);
}

TEST_F(StrategyBattleEndTest, AGauntletWinOffersSuspendAndNextOnlyAndLeadsOnOnce) {
  OpenAfter(true, Winner::winnerRight);
  // Five seconds at 60 frames each, checked before each step; the six frames after that leave room
  // for the advertisement and the switch to the buttons.
  for (int frame = 0; frame < 60 * 5; ++frame) {
    ASSERT_FALSE(Shown("OnlineSuspendButton"));
    test_.Step();
  }
  test_.StepFrames(6);
  EXPECT_TRUE(Shown("OnlineSuspendButton"));
  EXPECT_TRUE(Shown("OnlineNextButton"));
  EXPECT_FALSE(Shown("BackButton"));
  EXPECT_FALSE(Shown("RewardsVideoButton"));
  EXPECT_EQ(interstitial->shown, 1);
  // Next and suspend in the same frame: only the first leads anywhere.
  test_.input().PushKeyPress(Key::Return);
  test_.input().PushKeyPress(Key::Escape);
  test_.Step();
  EXPECT_EQ(nexts, 1);
  EXPECT_EQ(suspends, 0);
  EXPECT_EQ(Active(), "StrategyBattleOnlineScout") << "loaded directly, without the overlay";
}

TEST_F(StrategyBattleEndTest, TheVideoPaysFiftyCoinsOnceAndSavesAtOnce) {
  Profile().coinCount = 7;
  rewarded->ready = false;
  OpenAfter(false, Winner::winnerRight);
  PastTheNotice();
  ASSERT_TRUE(Shown("RewardsVideoButton"));
  EXPECT_FALSE(test_.Get<engine::ui::Button>("RewardsVideoButton")->interactable) << "no video loaded yet";
  rewarded->ready = true;
  // The button need not react at once to a video that becomes ready; it gets a little over a
  // second to pick it up.
  test_.StepSeconds(1.1);
  ASSERT_TRUE(test_.Get<engine::ui::Button>("RewardsVideoButton")->interactable);

  // Two clicks in one frame show one video.
  engine::Node* video = test_.Find("RewardsVideoButton");
  const engine::Vec2 at = video->WorldRect().Center();
  for (int i = 0; i < 2; ++i) {
    test_.input().PushPointerDown(engine::Input::kMouse, at.x, at.y);
    test_.input().PushPointerUp(engine::Input::kMouse, at.x, at.y);
  }
  test_.Step();
  EXPECT_EQ(rewarded->shown, 1);
  rewarded->Finish();
  // The reward arrives on the worker thread; its effects are looked for only after the next step.
  test_.Step();
  EXPECT_FALSE(Shown("RewardsVideoButton"));
  EXPECT_TRUE(Shown("EarnRewardsDisp"));
  // 7 coins and 50 for the video make 57, in the live profile and in the saved one, with no save
  // asked for here.
  EXPECT_EQ(Profile().coinCount, 57);
  EXPECT_EQ(Saved().coinCount, 57);
  rewarded->ready = true;
  test_.StepSeconds(3);
  EXPECT_FALSE(Shown("RewardsVideoButton")) << "once per visit";
}

TEST_F(StrategyBattleEndTest, LosersFallAtMostASecondApartFromAcrossTheScreenAndAreGoneBelowIt) {
  OpenAfter(false, Winner::winnerLeft);
  EXPECT_EQ(manager->DroppedCount(), 1) << "the first one in the first frame";
  float minX = 1e9f, maxX = -1e9f;
  int lastDrop = 0, longestGap = 0, frames = 0;
  size_t mostAtOnce = 0;
  // 40 seconds at 60 frames each, with the advertisement coming about five seconds in; the rain
  // has to go on through it.
  for (; frames < 60 * 40; ++frames) {
    const int before = manager->DroppedCount();
    test_.Step();
    if (manager->DroppedCount() != before) {
      // Frames count from 1 here, since the step has just been taken: a first new drop at frames
      // == 29 gives a gap of 30 from the one at opening.
      longestGap = std::max(longestGap, frames + 1 - lastDrop);
      lastDrop = frames + 1;
    }
    const auto rain = Rain();
    mostAtOnce = std::max(mostAtOnce, rain.size());
    for (Loser* loser : rain) {
      minX = std::min(minX, loser->node().position.x);
      maxX = std::max(maxX, loser->node().position.x);
      // y grows downward, so a loser may sink by its own size below the canvas, with 4 units to
      // spare.
      EXPECT_LE(loser->node().position.y, engine::kCanvasHeight + Loser::kSize + 4) << "left the screen and stayed";
    }
  }
  EXPECT_LE(longestGap, 61);
  EXPECT_GE(manager->DroppedCount(), 40);
  // x is measured from the middle of the screen; both halves must be reached well out, yet nothing
  // may lie outside -640 to 640.
  EXPECT_LT(minX, -400);
  EXPECT_GT(maxX, 400);
  EXPECT_GE(minX, -640);
  EXPECT_LT(maxX, 640);
  // A fall takes about five seconds, a drop comes every half second on average.
  EXPECT_LE(mostAtOnce, 40u);
  EXPECT_LT(Rain().size(), static_cast<size_t>(manager->DroppedCount()) / 2) << "the fallen ones are destroyed";
}

TEST_F(StrategyBattleEndTest, WithoutParametersTheSampleTeamsShowAndBackOpensTheTeamScreen) {
  RegisterStrategyBattleEndScene(test_.engine().scenes());
  ASSERT_TRUE(test_.Load(kStrategyBattleEndSceneName));
  manager = StrategyBattleEndManager::instance;
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Label("TitleText"), "1P victory");
  EXPECT_EQ(manager->WinnerBoss()->name, core::Const::GetSampleChara(1)->name);
  ASSERT_EQ(manager->Winners().size(), 3u);
  EXPECT_EQ(manager->Winners()[2]->name, core::Const::GetSampleChara(3)->name);
  EXPECT_TRUE(Shown("WinnerImage3"));
  EXPECT_FALSE(Shown("WinnerImage4")) << "no empty cards";
  const auto losers = manager->Losers();
  ASSERT_EQ(losers.size(), 4u);
  EXPECT_EQ(losers.back()->name, core::Const::GetSampleChara(6)->name);
  PastTheNotice();
  // The house advertisement is on top; the way back waits beneath it.
  ASSERT_TRUE(Shown("BackButton"));
  // Click calls the button directly; a pointer would have to get past the advertisement on top.
  test_.Get<engine::ui::Button>("BackButton")->Click();
  EXPECT_TRUE(StepUntilScene("StrategyBattleSelect"));
}

// The whole way: an offline battle with brittle castles ends on the end screen, whose back
// reopens the team screen with the same teams.
TEST_F(StrategyBattleEndTest, AnOfflineBattleEndsHereAndBackKeepsTheTeams) {
  RegisterStrategyBattleScene(test_.engine().scenes());
  RegisterStrategyBattleEndScene(test_.engine().scenes());
  ASSERT_TRUE(test_.Load("Title"));
  const auto lefts = Team(1, 5), rights = Team(10, 5);
  const auto leftBoss = core::Const::GetSampleChara(20), rightBoss = core::Const::GetSampleChara(21);
  engine::Engine* e = &test_.engine();
  ASSERT_TRUE(
      Changer().GoToStrategyBattle(lefts, leftBoss, rights, rightBoss, 240, 1, [e, lefts, rights, leftBoss, rightBoss] {
        // Teams and bosses are captured by value, because this runs long after the call that takes
        // it. Here both bosses come first, whereas GoToStrategyBattle takes each team before its
        // boss.
        shell::SceneChanger::Of(*e).GoToStrategyBattleSelectManager(leftBoss, rightBoss, lefts, rights);
      }));
  ASSERT_TRUE(StepUntilScene("StrategyBattle"));
  // Only 1P plays, so its units reach the idle side's castle.
  const std::array<Key, 4> keys{Key::Q, Key::Num1, Key::Num2, Key::Num3};
  for (int frame = 0; Active() == "StrategyBattle" && frame < 60 * 120; ++frame) {
    // One key every five frames, in turn: Q at frame 0, Num1 at 5, Num2 at 10, Num3 at 15 and Q
    // again at 20.
    if (frame % 5 == 0) test_.input().PushKeyPress(keys[static_cast<size_t>(frame / 5) % keys.size()]);
    test_.Step();
  }
  ASSERT_TRUE(StepUntilScene("StrategyBattleEnd"));
  manager = StrategyBattleEndManager::instance;
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Label("TitleText"), "1P victory");
  EXPECT_EQ(manager->WinnerBoss(), leftBoss);
  PastTheNotice();
  test_.Get<engine::ui::Button>("BackButton")->Click();
  ASSERT_TRUE(StepUntilScene("StrategyBattleSelect"));
  // These compare pointers, so the team screen must get the very same characters in the same
  // order, not copies.
  EXPECT_EQ(Block::bossLeft, leftBoss);
  EXPECT_EQ(Block::bossRight, rightBoss);
  EXPECT_EQ(Block::charactorsLeft, lefts);
  EXPECT_EQ(Block::charactorsRight, rights);
}

}  // namespace
}  // namespace doodle::strategy
