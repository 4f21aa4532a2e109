/*
 * Follows a pending battle through the standby screen, from the fighters stored in the profile
 * over the countdown to the start of the battle, and then checks the result screen. Pending writes
 * the profile that the screen reads on loading; the start time is kept there too, so a wait can
 * continue after a restart. Tests move time with Seconds, Frames or the clock itself, and use
 * Restart to tell what was saved from what was merely in memory. One counting interstitial is
 * shared by the scenes of a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/standby/BattleResultManager.h"
#include "battle/standby/BattleStandByBGChara.h"
#include "battle/standby/Loser.h"
#include "battle/standby/StandbyManager.h"
#include "battle/standby/StandbyScenes.h"
#include "core/Const.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/Guid.h"
#include "platform/MemoryPreferenceStore.h"
#include "road/ScreenFixture.h"
#include "shell/RateWindow.h"
#include "shell/ShareAllScenes.h"

namespace doodle::battle {
namespace {

using core::Const;
using store::UserInfo;

// Counts the profile writes, to see that the screen does not save every frame.
class CountingStore final : public platform::PreferenceStore {
 public:
  Result<std::optional<std::string>> Get(std::string_view key) override { return inner.Get(key); }
  Status Set(std::string_view key, std::string_view text) override {
    // Counts attempts, whether or not the inner store accepts them. Other keys pass through
    // uncounted.
    if (key == store::Repository::KEY_USERINFO) ++profileWrites;
    return inner.Set(key, text);
  }
  Status Remove(std::string_view key) override { return inner.Remove(key); }
  Result<std::vector<std::string>> Keys() override { return inner.Keys(); }
  platform::MemoryPreferenceStore inner;
  int profileWrites = 0;
};

// The fresh id keeps fighters made from one sample kind apart. They exist in memory alone until
// Pending saves them with the profile.
core::CharactorPtr Fighter(int kind) {
  auto c = std::make_shared<core::Charactor>(*Const::GetSampleChara(kind));
  c->id = platform::NewGuid();
  return c;
}

class StandbyTest : public road::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The factory returns the same object each time, so the count of shown interstitials carries
    // on when the scene is loaded again.
    RegisterStandbyScenes(scene_.engine().scenes(), [this](engine::Engine&) { return interstitial_; });
    RegisterOtherScreens();
  }
  // Leaves the profile as a finished setup would and saves it, so that it also survives a Restart.
  // It does not reset battleStandbyStartTicks; a test that wants a new wait after an earlier one
  // has to do that itself.
  void Pending(Const::BattleType type, std::vector<core::CharactorPtr> fighters, std::vector<int32_t> rates,
               int32_t coins = 0) {
    UserInfo& profile = Profile();
    profile.StandbyBattleType = type;
    profile.StandbyCharactors = std::move(fighters);
    profile.StandbyCharactorRates = std::move(rates);
    profile.coinCount = coins;
    ASSERT_TRUE(UserInfo::Save());
  }
  std::string Countdown() { return std::string(scene_.Get<engine::ui::Text>("countdownText")->DisplayText()); }
  bool Shown(std::string_view name) { return scene_.Find(name)->activeInHierarchy(); }
  bool Interactable(std::string_view name) { return scene_.Get<engine::ui::Button>(name)->interactable; }

  std::shared_ptr<road::CountingInterstitial> interstitial_ = std::make_shared<road::CountingInterstitial>();
};

TEST_F(StandbyTest, CountsDownThirtySecondsHoldsZeroForASecondThenOffersTheBattle) {
  // Three entries but two rates: once the empty entry is dropped, fighters and rates match again
  // by index.
  Pending(Const::BattleType::VsLocal, {Fighter(1), nullptr, Fighter(2)}, {1500, 1600});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  EXPECT_EQ(Profile().StandbyCharactors->size(), 2u) << "empty entries are dropped";
  EXPECT_GT(Profile().battleStandbyStartTicks, 0);
  EXPECT_EQ(interstitial_->shown, 1);
  EXPECT_EQ(Countdown(), "30");
  EXPECT_FALSE(Shown("BattleStartButton"));
  EXPECT_FALSE(Shown("onlineCharaDetailButton")) << "only for online duels";
  // The remaining time is rounded up: after 1.05 seconds 28.95 are left and the text says 29.
  // Together with the next steps the clock reaches 30.05, 30.90 and 31.05 seconds, so the button
  // has to appear between the last two, one second after zero.
  Seconds(1.05);
  EXPECT_EQ(Countdown(), "29");
  Seconds(29.0);
  EXPECT_EQ(Countdown(), "0");
  EXPECT_FALSE(Shown("BattleStartButton"));
  Seconds(0.85);
  EXPECT_EQ(Countdown(), "0");
  EXPECT_FALSE(Shown("BattleStartButton"));
  Seconds(0.15);
  EXPECT_TRUE(Shown("BattleStartButton"));
  for (auto hidden : {"RemainTexts", "Coindesuguni", "StandByLabel", "AdOsusume"})
    EXPECT_FALSE(Shown(hidden)) << hidden;

  ASSERT_TRUE(Press("BattleStartButton"));
  ASSERT_TRUE(WaitForScene("Battle"));
  // Zero means that no wait is running. Starting the battle clears it together with the fighters,
  // so the same battle can't be entered a second time.
  EXPECT_EQ(Profile().battleStandbyStartTicks, 0);
  EXPECT_FALSE(Profile().StandbyCharactors.has_value());
  EXPECT_EQ(shell::ShareAllScenes::Battle::battleType, Const::BattleType::VsLocal);
  // The rates move from the profile to the shared battle state before the profile is cleared.
  ASSERT_TRUE(shell::ShareAllScenes::Battle::rates);
  EXPECT_EQ(*shell::ShareAllScenes::Battle::rates, (std::vector<int32_t>{1500, 1600}));
  // Reads the profile back from storage, which shows that the clearing was saved and not just done
  // in memory.
  Restart();
  EXPECT_EQ(Profile().battleStandbyStartTicks, 0) << "saved";
  EXPECT_FALSE(Profile().StandbyCharactors.has_value());
}

TEST_F(StandbyTest, AWaitSurvivesLeavingTheGameAndTimeAwayCounts) {
  Pending(Const::BattleType::VsLocal, {Fighter(3), Fighter(4)}, {1500, 1500});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  const int64_t started = Profile().battleStandbyStartTicks;
  Seconds(5);
  // The game is told that it is about to quit, then comes back with the profile as stored.
  scene_.engine().NotifyApplicationQuit();
  Restart();
  EXPECT_EQ(Profile().battleStandbyStartTicks, started);
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  EXPECT_EQ(Profile().battleStandbyStartTicks, started) << "reopening keeps the start time";
  // Five of the thirty seconds had passed before the restart, so the countdown goes on at 25
  // instead of starting again.
  EXPECT_EQ(Countdown(), "25");
  EXPECT_EQ(interstitial_->shown, 2) << "the interstitial shows again";

  // Moves the clock without running frames, as when the game is closed. With 45 seconds gone, a
  // single frame must reach the end, so the wait has to be measured from the start time and not
  // summed up from frames.
  scene_.clock.AdvanceSeconds(40);
  Frames(1);
  EXPECT_TRUE(Shown("BattleStartButton"));
}

TEST_F(StandbyTest, SavesWhenTheWaitStartsAndEndsNotEveryFrame) {
  auto store = std::make_shared<CountingStore>();
  // Replaces the fixture's store. This has to come before Pending, so that the profile under test
  // is written to the counting one.
  store::Repository::Install({store, Clock(), folder_, {}});
  Pending(Const::BattleType::VsLocal, {Fighter(5), Fighter(6)}, {1500, 1500});
  // Taken after Pending, whose own save would otherwise be counted against the screen.
  const int before = store->profileWrites;
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  Seconds(40);
  // Forty seconds run past the end of the wait, so both the start and the end fall in this span. A
  // save in each frame would go far beyond three.
  EXPECT_LE(store->profileWrites - before, 3);
  EXPECT_TRUE(Shown("BattleStartButton"));
}

TEST_F(StandbyTest, SkipCostsFiftyCoinsAndIsOfferedFromFifty) {
  for (int coins : {49, 50}) {
    Pending(Const::BattleType::VsLocal, {Fighter(1), Fighter(2)}, {1500, 1500}, coins);
    // Without this the second pass would continue the wait begun by the first instead of opening a
    // new one.
    Profile().battleStandbyStartTicks = 0;
    ASSERT_TRUE(scene_.Load("BattleStandBy"));
    EXPECT_EQ(Interactable("CoindesuguniButton"), coins >= 50) << coins;
    // This button does not depend on the price of a skip, so it works with 49 coins as well.
    EXPECT_TRUE(Interactable("CoindeBannerDisable")) << coins;
  }
  // The loop ended with 50 coins and the scene for them is still open, so the skip leaves exactly
  // 0.
  ASSERT_TRUE(Press("CoindesuguniButton"));
  ASSERT_TRUE(WaitForScene("Battle"));
  EXPECT_EQ(Profile().coinCount, 0);
  Restart();
  EXPECT_EQ(Profile().coinCount, 0);
}

TEST_F(StandbyTest, TheOpponentButtonIsForOnlineDuelsOnly) {
  Pending(Const::BattleType::VsOnline, {Fighter(1), Fighter(2)}, {1500, 1480});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  EXPECT_TRUE(Shown("onlineCharaDetailButton"));
  Pending(Const::BattleType::BattleRoyal, {Fighter(1), Fighter(2), Fighter(3)}, {1500, 1500, 1500});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  EXPECT_FALSE(Shown("onlineCharaDetailButton"));
  EXPECT_FALSE(Shown("Versus")) << "three fighters are no duel";
  // One node per fighter stands under the parent, which shows that the two from the online duel
  // are gone after the reload.
  EXPECT_EQ(scene_.Find("BGCharaParent")->ChildCount(), 3u);
}

// Eight fighters once stood in two 4× rows whose second one the coin offers covered, names and all.
TEST_F(StandbyTest, EveryWaitingFighterShowsWholeBetweenTheCountdownAndTheOffers) {
  for (int count : {2, 3, 4, 5, 8}) {
    SCOPED_TRACE(count);
    std::vector<core::CharactorPtr> fighters;
    // Keeps the sample number within 1 to 8: i = 0 gives 1 and i = 7 gives 8.
    for (int i = 0; i < count; ++i) fighters.push_back(Fighter(i % 8 + 1));
    Pending(Const::BattleType::BattleRoyal, fighters, std::vector<int32_t>(static_cast<size_t>(count), 1500));
    ASSERT_TRUE(scene_.Load("BattleStandBy"));
    // The fighters have to fit in the band between the lower edge of the countdown and the upper
    // edge of the coin offers. y grows downwards, so top is the smaller number.
    const float top = scene_.Find("RemainTexts")->WorldRect().Bottom();
    const float bottom = scene_.Find("Coindesuguni")->WorldRect().y;
    engine::Node* parent = scene_.Find("BGCharaParent");
    ASSERT_EQ(parent->ChildCount(), static_cast<size_t>(count));
    std::vector<engine::Rect> taken;
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
      auto* chara = parent->Child(i).GetComponent<BattleStandByBGChara>();
      const engine::Rect picture = chara->CharaImage.Get()->WorldRect();
      const engine::Rect name = chara->NameText.Get()->WorldRect();
      // Widths such as 100, 150 or 200 pass; 125 would leave 25 and mean that drawing pixels come
      // out in unequal sizes.
      EXPECT_EQ(std::fmod(picture.width, 50.0f), 0.0f) << "a whole-number scale of the 50 px drawing";
      for (const engine::Rect& r : {picture, name}) {
        EXPECT_GE(r.y, top);
        EXPECT_LE(r.Bottom(), bottom);
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.Right(), 1280);
      }
      // Checks a picture against those placed before it, so a pair is compared once. The strict
      // comparisons let neighbours touch. Names are not part of this test, just the pictures.
      for (const engine::Rect& other : taken)
        EXPECT_FALSE(picture.x < other.Right() && other.x < picture.Right() && picture.y < other.Bottom() &&
                     other.y < picture.Bottom())
            << "fighter " << i << " covers another";
      taken.push_back(picture);
    }
  }
}

TEST_F(StandbyTest, TheOpponentButtonShowsTheOpponentsRateWindowAndEscapeClosesOnlyIt) {
  StartOnline();
  auto mine = Fighter(1);
  auto opponent = Fighter(2);
  // The opponent is the second entry of an online duel; the name makes it possible to tell whose
  // window opens.
  opponent->name = "Rival";
  Pending(Const::BattleType::VsOnline, {mine, opponent}, {1500, 1480});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  ASSERT_TRUE(Press("onlineCharaDetailButton"));
  ASSERT_TRUE(scene_.Find("RateWindow"));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("RateWindow/Name")->DisplayText(), "Rival");
  EXPECT_TRUE(Interactable("RateWindow/Like"));
  EXPECT_TRUE(Interactable("RateWindow/Report"));
  // Clicks the component itself while the window is open, to show that a second request does not
  // stack another window on the first.
  scene_.engine().FindNode("onlineCharaDetailButton")->GetComponent<engine::ui::Button>()->Click();
  Frames(1);
  EXPECT_EQ(scene_.Find("uiParent")->ChildCount(), 1u) << "one window at a time";
  ASSERT_TRUE(Press("RateWindow/Like"));
  // The pending like is kept under the opponent's id, so the player's own character must not show
  // one.
  EXPECT_TRUE(shell::RateWindow::IsLikePending(scene_.engine(), opponent->id));
  EXPECT_FALSE(shell::RateWindow::IsLikePending(scene_.engine(), mine->id));

  // The first Escape belongs to the open window and closes it. The next one reaches the standby
  // screen, which ignores it while a battle is pending.
  scene_.PressKey(engine::Key::Escape);
  Frames(1);
  EXPECT_FALSE(scene_.Find("RateWindow"));
  EXPECT_EQ(Active(), "BattleStandBy");
  scene_.PressKey(engine::Key::Escape);  // no way back from a pending battle: it stays
  Frames(5);
  EXPECT_EQ(Active(), "BattleStandBy");
  EXPECT_TRUE(Profile().StandbyCharactors.has_value());
}

TEST_F(StandbyTest, ReturnStartsTheBattleOnlyOnceTheWaitIsOver) {
  Pending(Const::BattleType::VsLocal, {Fighter(1), Fighter(2)}, {1500, 1500});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  scene_.PressKey(engine::Key::Return);
  Frames(5);
  EXPECT_EQ(Active(), "BattleStandBy");
  // Covers the countdown and the second held at zero, with half a second to spare.
  Seconds(Const::standbyTimeSecond + 1.5);
  ASSERT_TRUE(Shown("BattleStartButton"));
  scene_.PressKey(engine::Key::Return);
  EXPECT_TRUE(WaitForScene("Battle"));
}

TEST_F(StandbyTest, EscapeLeavesTheResultAndTheNoBattleNotice) {
  // Dropping the empty entry leaves a single fighter, too few for a battle, so the screen shows
  // its notice. Here Escape does lead out, unlike during a valid wait.
  Pending(Const::BattleType::VsLocal, {Fighter(1), nullptr}, {1500});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  scene_.PressKey(engine::Key::Escape);
  EXPECT_TRUE(WaitForScene("Title"));
  ASSERT_TRUE(scene_.Load("BattleResult"));
  scene_.PressKey(engine::Key::Escape);
  EXPECT_TRUE(WaitForScene("Title"));
}

TEST_F(StandbyTest, ADamagedStandbyIsClearedAndLeadsBackToTheTitle) {
  Pending(Const::BattleType::VsLocal, {Fighter(1), nullptr}, {1500});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  EXPECT_TRUE(Shown("StandbyError"));
  // The first load already cleared the damaged entry. Reading the profile back shows that this was
  // saved, so the player does not meet the same broken battle at the next start.
  Restart();
  EXPECT_FALSE(Profile().StandbyCharactors.has_value());
  // With nothing pending at all the notice appears as well, and its button must still lead out.
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  ASSERT_TRUE(Press("StandbyErrorBack"));
  EXPECT_TRUE(WaitForScene("Title"));
}

TEST_F(StandbyTest, AnInterstitialStillLoadingShowsOnceItIsReadyDuringTheCountdown) {
  Pending(Const::BattleType::VsLocal, {Fighter(1), Fighter(2)}, {1500, 1500});
  // Set before the scene loads, so the attempt made on opening finds nothing to show.
  interstitial_->canShow = false;
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  Frames(5);
  EXPECT_EQ(interstitial_->shown, 0);
  interstitial_->canShow = true;
  // Several frames pass while it could be shown, yet the count must stop at one: the screen has to
  // remember that it was done.
  Frames(3);
  EXPECT_EQ(interstitial_->shown, 1) << "shown once when it has loaded";
}

TEST_F(StandbyTest, TheAdButtonFollowsTheInterstitial) {
  Pending(Const::BattleType::VsLocal, {Fighter(1), Fighter(2)}, {1500, 1500});
  ASSERT_TRUE(scene_.Load("BattleStandBy"));
  Frames(1);
  EXPECT_TRUE(Interactable("AdStartButton"));
  ASSERT_TRUE(Press("AdStartButton"));
  // One showing came from opening the screen, the second from the button.
  EXPECT_EQ(interstitial_->shown, 2);
  interstitial_->canShow = false;
  // The button is brought up to date while the screen runs, so one frame is enough for it to
  // follow canShow.
  Frames(1);
  EXPECT_FALSE(Interactable("AdStartButton"));
}

TEST_F(StandbyTest, TheResultShowsTheWinnerLargeAndTheOthersNumberedFromTwo) {
  std::vector<core::CharactorPtr> order{Fighter(1), Fighter(2), Fighter(3), Fighter(4), Fighter(5)};
  shell::ShareAllScenes::BattleResult::charactersInRankOrder = order;
  ASSERT_TRUE(scene_.Load("BattleResult"));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("WinnerNameText")->DisplayText(), order[0]->name);
  // The winner's picture must be the one OmoteTexture returns for the first fighter in rank order.
  EXPECT_EQ(scene_.Get<engine::ui::Image>("WinnerRenderer")->picture, order[0]->OmoteTexture());
  engine::Node* losers = scene_.Find("Losers");
  ASSERT_EQ(losers->ChildCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    auto* row = losers->Child(i).GetComponent<Loser>();
    // Rows start below the winner, so row i shows rank i + 2 and the fighter order[i + 1]: row 0
    // is second place, row 3 is fifth.
    EXPECT_EQ(row->RankText.Get()->GetComponent<engine::ui::Text>()->DisplayText(), std::to_string(i + 2));
    EXPECT_EQ(row->NameText.Get()->GetComponent<engine::ui::Text>()->DisplayText(), order[i + 1]->name);
  }
  ASSERT_TRUE(Press("backButton"));
  EXPECT_TRUE(WaitForScene("Title"));
}

TEST_F(StandbyTest, TheResultWithoutInputShowsTheEightSamples) {
  ASSERT_TRUE(scene_.Load("BattleResult"));
  // With no rank order given, the samples stand in for it: sample 1 is the winner and the other
  // seven fill the rows.
  EXPECT_EQ(scene_.Get<engine::ui::Text>("WinnerNameText")->DisplayText(), Const::GetSampleChara(1)->name);
  EXPECT_EQ(scene_.Find("Losers")->ChildCount(), 7u);
}

}  // namespace
}  // namespace doodle::battle
