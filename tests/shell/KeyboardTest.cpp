/*
 * Drives the shell's screens by keyboard alone and checks where Escape, Return, Tab and Left lead.
 * Two rules run through the tests: Escape closes the topmost thing and leaves what lies below it
 * alone, and coins are spent only when the pay button was chosen. Most tests begin with OpenTitle,
 * which sets the coins, and then compare the active scene, the visible windows and the coin count.
 * Some step on for several frames after a key, so that a late scene change would show.
 */
#include <gtest/gtest.h>

#include "shell/HouseAdService.h"
#include "shell/InterstitialAdController.h"
#include "shell/ShellFixture.h"

namespace doodle::shell::testing {
namespace {

using engine::Key;
using engine::kTicksPerMinute;

class KeyboardTest : public ShellTest {
 protected:
  // Saves the profile as well as setting it, so that the stored copy agrees with the one in memory
  // when the title opens. Changes to the profile made before this call are saved along with the
  // coins.
  void OpenTitle(int coins = 0) {
    Profile().coinCount = coins;
    ASSERT_TRUE(store::UserInfo::Save());
    ASSERT_TRUE(test_.Load("Title"));
    test_.StepFrames(3);
  }
  // The ad is a scene of its own on top of the current one, so Active() does not tell whether it
  // is open.
  bool AdShown() { return test_.engine().scenes().IsLoaded("HouseAd"); }
  // Gives an empty string when nothing has the focus, which spares the callers a null check.
  std::string Focused() {
    engine::Node* node = test_.engine().focus().Focused();
    return node ? node->name() : "";
  }
};

TEST_F(KeyboardTest, EscapeOnTheTitleStaysAndOnAComingSoonScreenGoesBack) {
  OpenTitle();
  test_.PressKey(Key::Escape);
  test_.StepFrames(10);
  EXPECT_EQ(Active(), "Title");
  EXPECT_FALSE(test_.engine().QuitRequested());
  for (const char* mode : {"toTheSameButton", "viewButton"}) {
    if (Shown("PleaseReview")) test_.PressKey(Key::Escape);  // asked on the first return
    ASSERT_TRUE(test_.Press(mode));
    // Compared as a std::string, because == on two char pointers would compare addresses.
    ASSERT_TRUE(StepUntilScene(mode == std::string("viewButton") ? "CharaChoose" : "TheSameTitle")) << mode;
    test_.PressKey(Key::Escape);
    EXPECT_TRUE(StepUntilScene("Title")) << mode;
  }
}

TEST_F(KeyboardTest, EscapeAndReturnCancelTheUnlockDialogAndOnlyAChosenPayPays) {
  OpenTitle(120);
  ASSERT_TRUE(test_.Press("toBattleRoyalButton"));
  ASSERT_TRUE(Shown("BattleRoyalNeedsCoinWindow"));
  test_.PressKey(Key::Escape);
  EXPECT_FALSE(Shown("BattleRoyalNeedsCoinWindow"));
  test_.StepFrames(10);
  EXPECT_EQ(Active(), "Title");
  EXPECT_EQ(Profile().coinCount, 120);

  // The dialog opens on its cancel button: Return must not spend coins.
  ASSERT_TRUE(test_.Press("toBattleRoyalButton"));
  test_.PressKey(Key::Return);
  EXPECT_FALSE(Shown("BattleRoyalNeedsCoinWindow"));
  EXPECT_EQ(Profile().coinCount, 120);

  ASSERT_TRUE(test_.Press("toBattleRoyalButton"));
  test_.PressKey(Key::Left);
  ASSERT_NE(test_.engine().focus().Focused(), nullptr);
  EXPECT_EQ(test_.engine().focus().Focused()->name(), "BattleRoyalCoinButton");
  test_.PressKey(Key::Return);
  // Only one payment may go through: 120 - 50 = 70.
  test_.PressKey(Key::Return);  // a second press while the scene changes pays nothing more
  ASSERT_TRUE(StepUntilScene("BattleRoyalCharaSelect"));
  EXPECT_EQ(Saved().coinCount, 70);
}

TEST_F(KeyboardTest, ClosingTheUnlockDialogPutsTheFocusBackOnItsModeButton) {
  OpenTitle(10);
  // Bounded, so that a button Tab cannot reach fails the assertion below instead of looping
  // forever.
  for (int i = 0; i < 20 && Focused() != "toBattleRoyalButton"; ++i) test_.PressKey(Key::Tab);
  ASSERT_EQ(Focused(), "toBattleRoyalButton");
  // Opened with the key rather than with Press, so the dialog has a focused button to return to.
  test_.PressKey(Key::Return);
  ASSERT_TRUE(Shown("BattleRoyalNeedsCoinWindow"));
  EXPECT_EQ(Focused(), "BattleRoyalCancelButton");
  test_.PressKey(Key::Return);
  EXPECT_FALSE(Shown("BattleRoyalNeedsCoinWindow"));
  test_.StepFrames(2);
  EXPECT_EQ(Focused(), "toBattleRoyalButton");
  EXPECT_TRUE(test_.engine().focus().Visible());
}

TEST_F(KeyboardTest, ReturnOnAnUnaffordableDialogOnlyClosesItAndEscapePutsTheReviewOff) {
  OpenTitle(10);
  ASSERT_TRUE(test_.Press("toBattleRoyalButton"));
  // The focus is on cancel here too, so Return closes the dialog and the 10 coins stay.
  test_.PressKey(Key::Return);
  test_.StepFrames(10);
  EXPECT_FALSE(Shown("BattleRoyalNeedsCoinWindow"));
  EXPECT_EQ(Active(), "Title");
  EXPECT_EQ(Profile().coinCount, 10);

  ASSERT_TRUE(test_.Press("toTheSameButton"));
  ASSERT_TRUE(StepUntilScene("TheSameTitle"));
  test_.PressKey(Key::Escape);
  ASSERT_TRUE(StepUntilScene("Title"));
  ASSERT_TRUE(Shown("PleaseReview"));
  test_.PressKey(Key::Escape);
  EXPECT_FALSE(Shown("PleaseReview"));
  // Putting the question off must not be stored as an answer.
  EXPECT_EQ(PleaseReviewManager::StoredAnswer(), PleaseReviewManager::Answer::None);
}

TEST_F(KeyboardTest, EscapeNeverSkipsTheRewardedAdAndClosesItOnceEarned) {
  // Moves the last opening 16 minutes into the past, which makes the box ready to press. It has to
  // precede OpenTitle, which saves the profile.
  Profile().tresureBoxOpendTicks -= 16 * kTicksPerMinute;
  OpenTitle(10);
  ASSERT_TRUE(test_.Press("TresureActive"));
  ASSERT_TRUE(AdShown());
  test_.StepSeconds(1);
  test_.PressKey(Key::Escape);
  test_.StepFrames(2);
  EXPECT_TRUE(AdShown());  // neither the ad nor the title below took it
  EXPECT_EQ(Active(), "Title");
  test_.StepSeconds(HouseAdService::kRewardedSeconds);
  // The reward is paid while the ad is still open, 10 + 50 = 60; Escape afterwards only closes it.
  EXPECT_EQ(Profile().coinCount, 60);
  test_.PressKey(Key::Escape);
  test_.Step();
  EXPECT_FALSE(AdShown());
  EXPECT_EQ(Active(), "Title");
  EXPECT_EQ(Saved().coinCount, 60);
}

TEST_F(KeyboardTest, EscapeClosesAnInterstitialOnlyOnceItsCloseButtonIsThere) {
  test_.Register("AdHost", [](engine::SceneContext& scene) { scene.root.AddComponent<InterstitialAdController>(); });
  ASSERT_TRUE(test_.Load("AdHost"));
  test_.StepFrames(3);
  ASSERT_TRUE(InterstitialAdController::CanShowAd());
  InterstitialAdController::ShowAd();
  test_.Step();
  ASSERT_TRUE(AdShown());
  // Pressed one frame after the ad opened, too early for its close button, so the key has no
  // effect.
  test_.PressKey(Key::Escape);
  test_.Step();
  EXPECT_TRUE(AdShown());
  test_.StepSeconds(HouseAdService::kInterstitialSeconds);
  test_.PressKey(Key::Escape);
  test_.Step();
  EXPECT_FALSE(AdShown());
}

TEST_F(KeyboardTest, EscapeClosesTheLeaderBoardOverTheTitle) {
  OpenTitle();
  // Loaded on top of the title, which stays the active scene throughout; the key must close the
  // board alone.
  ASSERT_TRUE(test_.Load("LeaderBoard", engine::LoadMode::Additive));
  test_.PressKey(Key::Escape);
  test_.Step();
  EXPECT_FALSE(test_.engine().scenes().IsLoaded("LeaderBoard"));
  EXPECT_EQ(Active(), "Title");
}

}  // namespace
}  // namespace doodle::shell::testing
