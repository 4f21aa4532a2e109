/*
 * Plays through the title scene as a player would: load it, press buttons by node name, move the
 * clock, and read labels, windows and the saved profile. The treasure box and the mode unlocks
 * both run on stored ticks, so the tests shift either the clock or the stored tick to reach a
 * limit. Coins are checked in the saved profile as well as on screen, because a payment has to
 * survive a restart. Other tests follow the title into its modes and back, and cover the language
 * switch, a resumed standby, the review prompt and saving on pause and quit.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ApplicationUtility.h"
#include "core/Const.h"
#include "engine/ui/Image.h"
#include "shell/HouseAdService.h"
#include "shell/RewardedAdController.h"
#include "shell/ShellFixture.h"
#include "shell/TitleManager.h"

namespace doodle::shell::testing {
namespace {

using engine::kTicksPerHour;
using engine::kTicksPerMinute;

class TitleTest : public ShellTest {
 protected:
  void OpenTitle() {
    ASSERT_TRUE(test_.Load("Title"));
    test_.StepFrames(3);  // the rewarded video loads through the main-thread queue
  }
  // Saved as well as set, so that later checks through Saved() start from a stored balance.
  void SetCoins(int coins) {
    Profile().coinCount = coins;
    ASSERT_TRUE(store::UserInfo::Save());
  }
};

// The title's big picture is one of the player's own drawings, decoded; with none it stays the cat.
TEST_F(TitleTest, TheTitlePictureIsARandomStoredCharacter) {
  OpenTitle();
  const engine::PicturePtr sample = test_.Get<engine::ui::Image>("TitleCharacter")->picture;
  ASSERT_TRUE(sample);

  std::vector<engine::Picture> drawn;
  // Red runs from 0 to 49, 60 to 109 and 120 to 169 in the three pictures. The ranges do not
  // overlap and stay within a byte, so the drawings can be told apart.
  for (int n = 0; n < 3; ++n) {
    engine::Picture picture(50, 50);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x)
        picture.Set(x, y, {static_cast<uint8_t>(60 * n + x), 10, static_cast<uint8_t>(y), 255});
    drawn.push_back(picture);
    auto c = std::make_shared<core::Charactor>();
    c->id = "drawn-" + std::to_string(n);
    c->base64image = core::ApplicationUtility::ToBase64Png(picture);
    ASSERT_TRUE(store::Repository::MergeCharactor(c).ok());
  }
  // The pick is random, so the test asks four times for a picture from the stored set and does not
  // care which one it gets.
  for (int start = 0; start < 4; ++start) {
    ASSERT_TRUE(test_.Load("Title"));
    test_.StepFrames(1);
    const engine::PicturePtr shown = test_.Get<engine::ui::Image>("TitleCharacter")->picture;
    ASSERT_TRUE(shown);
    // Compared by content, so the drawing must come through the PNG and base64 steps without a
    // changed pixel.
    EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), *shown) != drawn.end()) << "start " << start;
  }
}

TEST_F(TitleTest, TreasureCountdownFollowsTheClockAndOpensAfterFifteenMinutes) {
  OpenTitle();
  EXPECT_EQ(Label("RemainHourTresure"), "15 min left");
  EXPECT_FALSE(Shown("RemainHourLoading"));
  // The advances add up to 2, 9 and 15 minutes. With 13 minutes left the label still shows a
  // number, with 6 left another label takes its place, and with none left the box opens.
  test_.clock.Advance(2 * kTicksPerMinute);
  test_.Step();
  // Filled every frame from the template, not frozen at the first value.
  EXPECT_EQ(Label("RemainHourTresure"), "13 min left");
  test_.clock.Advance(7 * kTicksPerMinute);
  test_.Step();
  EXPECT_TRUE(Shown("RemainHourTresureSorosoro"));
  EXPECT_FALSE(Shown("RemainHourTresure"));
  test_.clock.Advance(6 * kTicksPerMinute);
  test_.Step();
  EXPECT_TRUE(Shown("TresureActive"));
  EXPECT_FALSE(Shown("TresureDisactive"));
}

TEST_F(TitleTest, ClockSetBackKeepsTheCountdownWithinFifteenMinutes) {
  // An opening time three hours ahead of the clock makes the elapsed time negative. Without a cap
  // the label would promise more than three hours.
  Profile().tresureBoxOpendTicks = test_.clock.NowTicks() + 3 * kTicksPerHour;
  OpenTitle();
  EXPECT_EQ(Label("RemainHourTresure"), "15 min left");
  // The argument is the elapsed time in seconds, out of a period of 15 * 60 = 900. A negative
  // value is held at 15 minutes, 899 leaves one second that is rounded up to 1 minute, and 5000 is
  // far past the end and gives 0.
  EXPECT_EQ(TitleManager::MinutesLeft(-5000), 15);
  EXPECT_EQ(TitleManager::MinutesLeft(899), 1);
  EXPECT_EQ(TitleManager::MinutesLeft(5000), 0);
}

TEST_F(TitleTest, TreasureVideoWatchedToTheEndPaysFiftyAndSavesAtOnce) {
  SetCoins(10);
  // Sixteen minutes back is one more than the period, so the box is already open when the title
  // loads.
  Profile().tresureBoxOpendTicks -= 16 * kTicksPerMinute;
  OpenTitle();
  ASSERT_TRUE(Shown("TresureActive"));
  ASSERT_TRUE(test_.Press("TresureActive"));
  ASSERT_TRUE(test_.engine().scenes().IsLoaded("HouseAd"));
  // The extra 0.2 seconds carries the video past its end. The balance goes from 10 to 60 while the
  // advertisement is still open, so the reward does not wait for the close button.
  test_.StepSeconds(HouseAdService::kRewardedSeconds + 0.2);
  EXPECT_EQ(Label("shojicoinsuText"), "60");
  ASSERT_TRUE(test_.Press("HouseAdClose"));
  EXPECT_FALSE(test_.engine().scenes().IsLoaded("HouseAd"));
  // The test has not saved anything since the start, so the 60 found here was stored by the reward
  // itself.
  const auto saved = Saved();
  EXPECT_EQ(saved.coinCount, 60);
  // The period starts again from the moment of the reward.
  EXPECT_GT(saved.tresureBoxOpendTicks, test_.clock.NowTicks() - 10 * engine::kTicksPerSecond);
  test_.Step();
  EXPECT_EQ(Label("RemainHourTresure"), "15 min left");
}

TEST_F(TitleTest, TreasureVideoClosedEarlyPaysNothing) {
  SetCoins(10);
  Profile().tresureBoxOpendTicks -= 16 * kTicksPerMinute;
  OpenTitle();
  ASSERT_TRUE(test_.Press("TresureActive"));
  test_.StepSeconds(1);
  ASSERT_TRUE(test_.Press("HouseAdClose"));
  // Waits longer than a whole video, so that a reward still running after the window was closed
  // would be noticed.
  test_.StepSeconds(HouseAdService::kRewardedSeconds + 1);
  EXPECT_EQ(Profile().coinCount, 10);
  EXPECT_EQ(Label("shojicoinsuText"), "10");
}

TEST_F(TitleTest, UnlockDialogRefusesTooFewCoins) {
  // One coin below the price of 50, the highest balance that must be refused.
  SetCoins(49);
  OpenTitle();
  ASSERT_TRUE(test_.Press("toBattleRoyalButton"));
  ASSERT_TRUE(Shown("BattleRoyalNeedsCoinWindow"));
  auto* pay = test_.Get<engine::ui::Button>("BattleRoyalCoinButton");
  EXPECT_FALSE(pay->interactable);
  EXPECT_EQ(Label("BattleRoyalBalance"), "Your coins: 49");
  // Press returns true for the disabled button too. What counts is that the balance and the scene
  // are unchanged ten frames later.
  ASSERT_TRUE(test_.Press("BattleRoyalCoinButton"));
  test_.StepFrames(10);
  EXPECT_EQ(Profile().coinCount, 49);
  EXPECT_EQ(Active(), "Title");
}

// Each mode's dialog: pay exactly once, save, enter; the unlock lasts 24 hours from the purchase.
struct UnlockCase {
  const char* button;
  // Start of the dialog's node names: "Strategy" leads to StrategyNeedsCoinWindow and
  // StrategyCoinButton. It also serves as the name of the test case.
  const char* prefix;
  const char* scene;
  // Points to the profile field that keeps this mode's purchase time, so one test body can read a
  // different field for each mode.
  int64_t store::UserInfo::*unlock;
};

// Combines the title helpers with a parameter, so the same purchase is played through once for
// each mode listed below.
class UnlockTest : public TitleTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTest, BuysOnceAndStaysOpenForTwentyFourHours) {
  const UnlockCase& c = GetParam();
  // Sold only once the mode is built: a real scene in place of the coming-soon screen.
  test_.Register(c.scene, [](engine::SceneContext&) {});
  // Enough for two payments of 50. A second charge would therefore go through and leave 20, where
  // the check expects 70.
  SetCoins(120);
  OpenTitle();
  ASSERT_TRUE(test_.Press(c.button));
  ASSERT_TRUE(Shown(std::string(c.prefix) + "NeedsCoinWindow"));
  auto* pay = test_.Get<engine::ui::Button>(std::string(c.prefix) + "CoinButton");
  ASSERT_TRUE(pay->interactable);
  // A double press before the scene has changed: one payment, one change.
  pay->Click();
  pay->Click();
  // One step between the clicks lets the third one arrive when the change has already moved on by
  // a frame.
  test_.Step();
  pay->Click();
  ASSERT_TRUE(StepUntilScene(c.scene));
  // The later clock times are counted from this stored tick and not from the current time, so the
  // limit can be met to the minute.
  const int64_t boughtAt = Saved().*c.unlock;
  EXPECT_EQ(Saved().coinCount, 70);
  EXPECT_GT(boughtAt, 0);

  // 23 h 59 min later the mode opens without asking.
  test_.clock.Set(boughtAt + 24 * kTicksPerHour - kTicksPerMinute);
  ASSERT_TRUE(test_.Load("Title"));
  ASSERT_TRUE(test_.Press(c.button));
  EXPECT_FALSE(Shown(std::string(c.prefix) + "NeedsCoinWindow"));
  ASSERT_TRUE(StepUntilScene(c.scene));

  // At exactly 24 hours the mode is locked again, so the limit itself no longer counts as open.
  // Showing the dialog costs nothing, and the balance stays at 70.
  test_.clock.Set(boughtAt + 24 * kTicksPerHour);
  ASSERT_TRUE(test_.Load("Title"));
  ASSERT_TRUE(test_.Press(c.button));
  EXPECT_TRUE(Shown(std::string(c.prefix) + "NeedsCoinWindow"));
  EXPECT_EQ(Profile().coinCount, 70);
}

// The prefix becomes part of each test's name. GoogleTest needs these names to be unique and made
// of letters, digits or underscores, so a new mode needs a prefix of that kind.
INSTANTIATE_TEST_SUITE_P(Modes, UnlockTest,
                         ::testing::Values(UnlockCase{"toBattleRoyalButton", "BattleRoyal", "BattleRoyalCharaSelect",
                                                      &store::UserInfo::BattleRoyalUnlockTicks},
                                           UnlockCase{"toStrategyBattleButton", "Strategy", "StrategyBattleSelect",
                                                      &store::UserInfo::StrategyUnlockTicks},
                                           UnlockCase{"toStrategyBattleOnlineButton", "StrategyOnline",
                                                      "StrategyBattleOnlineTitle",
                                                      &store::UserInfo::StrategyOnlineUnlockTicks}),
                         [](const auto& info) { return std::string(info.param.prefix); });

TEST_F(TitleTest, AModeThatIsNotBuiltSaysSoAndTakesNoCoins) {
  SetCoins(120);
  // Remembered from the profile, so the check at the end does not depend on what a new profile
  // starts with.
  const int64_t unlockedBefore = Profile().StrategyUnlockTicks;
  OpenTitle();
  EXPECT_EQ(Label("toStrategyBattleButton"), "Strategy (coming soon)");
  // No scene is registered in place of the coming-soon screen here, unlike in UnlockTest, so the
  // press skips the dialog and goes straight to that screen.
  ASSERT_TRUE(test_.Press("toStrategyBattleButton"));
  EXPECT_FALSE(Shown("StrategyNeedsCoinWindow"));
  ASSERT_TRUE(StepUntilScene("StrategyBattleSelect"));
  EXPECT_EQ(Saved().coinCount, 120);
  EXPECT_EQ(Saved().StrategyUnlockTicks, unlockedBefore);
}

TEST_F(TitleTest, FiftyCoinsBuyExactlyOneUnlockAndLeaveZero) {
  // Exactly the price, so the button must accept it and the balance must end at 0.
  SetCoins(50);
  OpenTitle();
  ASSERT_TRUE(test_.Press("toBattleRoyalButton"));
  auto* pay = test_.Get<engine::ui::Button>("BattleRoyalCoinButton");
  pay->Click();
  // The request is ignored while the scene changes, and the price is checked again when paying.
  EXPECT_FALSE(Changer().GoToTitle());
  // No coins are left by now. A second charge would take the balance to -50, which the last check
  // would show.
  pay->Click();
  ASSERT_TRUE(StepUntilScene("BattleRoyalCharaSelect"));
  EXPECT_EQ(Saved().coinCount, 0);
}

TEST_F(TitleTest, LanguageButtonSwitchesSavesAndReloadsTheTitle) {
  Profile().language = core::LANGUAGE::ENGLISH;
  OpenTitle();
  EXPECT_EQ(Label("GameName"), "Doodle Brawl");
  EXPECT_EQ(Label("toBattleRoyalButton"), "Battle royale");
  ASSERT_TRUE(test_.Press("languageButton"));
  ASSERT_TRUE(StepUntilScene("Title"));
  test_.Step();
  EXPECT_EQ(Saved().language, core::LANGUAGE::JAPANESE);
  EXPECT_EQ(Label("GameName"), "ドゥードゥル・ブロウル");
  EXPECT_EQ(Label("toBattleRoyalButton"), "バトルロイヤル");
  EXPECT_EQ(Label("RemainHourTresure"), "あと 15 ふん");
  // The button names the language it switches to, so it reads English while the title is in
  // Japanese.
  EXPECT_EQ(Label("languageButton"), "English");
  ASSERT_TRUE(test_.Press("languageButton"));
  ASSERT_TRUE(StepUntilScene("Title"));
  test_.Step();
  EXPECT_EQ(Label("GameName"), "Doodle Brawl");
  EXPECT_EQ(Saved().language, core::LANGUAGE::ENGLISH);
}

TEST_F(TitleTest, PendingStandbyResumesAtOnce) {
  // A start tick, a valid battle type and two fighters with their rates make a complete standby,
  // and the title moves on without a button press.
  Profile().battleStandbyStartTicks = test_.clock.NowTicks();
  Profile().StandbyBattleType = core::Const::BattleType::VsLocal;
  Profile().StandbyCharactors = std::vector{core::Const::GetSampleChara(10), core::Const::GetSampleChara(11)};
  Profile().StandbyCharactorRates = std::vector<int32_t>{1500, 1600};
  ASSERT_TRUE(test_.Load("Title"));
  ASSERT_TRUE(StepUntilScene("BattleStandBy"));
}

TEST_F(TitleTest, DamagedStandbyIsClearedAndTheTitleStays) {
  struct Damage {
    core::Const::BattleType type;
    size_t fighters;
  };
  // Three kinds of damage: one fighter where two are needed, an Invalid type with enough fighters,
  // and a list that is present but empty. The profile is filled again in each round because the
  // title clears it.
  for (const Damage d : {Damage{core::Const::BattleType::VsLocal, 1}, Damage{core::Const::BattleType::Invalid, 2},
                         Damage{core::Const::BattleType::VsLocal, 0}}) {
    Profile().battleStandbyStartTicks = test_.clock.NowTicks();
    Profile().StandbyBattleType = d.type;
    std::vector<core::CharactorPtr> fighters;
    for (size_t i = 0; i < d.fighters; ++i) fighters.push_back(core::Const::GetSampleChara(10));
    Profile().StandbyCharactors = fighters;
    ASSERT_TRUE(store::UserInfo::Save());
    ASSERT_TRUE(test_.Load("Title"));
    test_.StepFrames(10);
    EXPECT_EQ(Active(), "Title");
    const auto saved = Saved();
    // The clearing has to reach the store and not just the memory, or the next start would meet
    // the same damaged standby.
    EXPECT_EQ(saved.battleStandbyStartTicks, 0);
    EXPECT_FALSE(saved.StandbyCharactors.has_value());
    EXPECT_TRUE(log_.Contains("stored battle standby is damaged"));
  }
}

TEST_F(TitleTest, EveryModeButtonOpensARealSceneWithAWayBack) {
  const std::pair<const char*, const char*> modes[] = {{"toBattleLocalButton", "BattleLocalSelect"},
                                                       {"toBattleOnlineButton", "BattleOnlineSelect"},
                                                       {"toTheSameButton", "TheSameTitle"},
                                                       {"viewButton", "CharaChoose"}};
  for (auto [button, sceneName] : modes) {
    ASSERT_TRUE(test_.Load("Title"));
    ASSERT_TRUE(test_.Press(button)) << button;
    ASSERT_TRUE(StepUntilScene(sceneName)) << button;
    EXPECT_EQ(Label("ComingSoonText"), "This mode is coming soon! Check back after the next update.");
    ASSERT_TRUE(test_.Press("BackButton"));
    ASSERT_TRUE(StepUntilScene("Title"));
    // The title is told which scene it was entered from, and that must be the mode just left, not
    // one from an earlier round.
    EXPECT_EQ(ShareAllScenes::Title::beforeScene, sceneName);
  }
}

TEST_F(TitleTest, ReviewPromptAppearsOnReturnAndRemembersItsAnswer) {
  OpenTitle();
  EXPECT_FALSE(Shown("PleaseReview"));  // the very first start comes from nowhere
  // The prompt needs a scene to come back from, so the test enters a mode and returns.
  ASSERT_TRUE(test_.Press("toBattleLocalButton"));
  ASSERT_TRUE(StepUntilScene("BattleLocalSelect"));
  ASSERT_TRUE(test_.Press("BackButton"));
  ASSERT_TRUE(StepUntilScene("Title"));
  ASSERT_TRUE(Shown("PleaseReview"));
  ASSERT_TRUE(test_.Press("ReviewNeverButton"));
  EXPECT_FALSE(Shown("PleaseReview"));
  EXPECT_EQ(PleaseReviewManager::StoredAnswer(), PleaseReviewManager::Answer::Never);
  // This flag alone could keep the prompt away for the rest of the run. With it cleared, the
  // stored answer Never is what has to hold the prompt back on the second return.
  test_.engine().RunState<PleaseReviewManager::ThisRun>()->asked = false;  // as a new run would
  ASSERT_TRUE(test_.Press("toBattleLocalButton"));
  ASSERT_TRUE(StepUntilScene("BattleLocalSelect"));
  ASSERT_TRUE(test_.Press("BackButton"));
  ASSERT_TRUE(StepUntilScene("Title"));
  EXPECT_FALSE(Shown("PleaseReview"));
}

TEST_F(TitleTest, PauseAndQuitSaveTheProfile) {
  OpenTitle();
  Profile().coinCount = 33;
  // The test does not save the new balance itself, so finding 33 in the store means that the pause
  // saved it.
  test_.engine().NotifyApplicationPause(true);
  EXPECT_EQ(Saved().coinCount, 33);
  // A different number from before, so the check after quitting cannot pass on what the pause had
  // stored.
  Profile().coinCount = 34;
  test_.engine().NotifyApplicationQuit();
  EXPECT_EQ(Saved().coinCount, 34);
}

}  // namespace
}  // namespace doodle::shell::testing
