/*
 * Plays a new player's first session through the running game: once by pressing named widgets,
 * once with Tab and Return alone. Both tests go from the title through character selection and the
 * standby to a finished duel. The helpers step the game frame by frame, since scenes,
 * advertisements and focus change only as frames pass. So a step waits for its scene or widget
 * before it acts.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Const.h"
#include "road/RoadFixture.h"

namespace doodle::road {
namespace {

using engine::Key;
using store::Repository;
namespace scene = shell::scene;

// A new player's first hour, with the mouse and with the keyboard alone.
class FirstHourTest : public RoadTest {
 protected:
  // The frame after the press lets the game handle it before the caller looks at the result.
  void Key(engine::Key key) {
    game().input().PushKeyPress(key);
    Frames(1);
  }
  std::string Focused() {
    engine::Node* node = game().engine().focus().Focused();
    return node ? node->name() : "";
  }
  // Tab until the named widget has the focus, as a player looking for it would.
  ::testing::AssertionResult TabTo(std::string_view name) {
    // The focus is checked before each Tab, so a widget that already has it costs no key press.
    // The limit ends the search when the widget is absent or cannot take the focus.
    for (int i = 0; i < 40; ++i) {
      if (Focused() == name) return ::testing::AssertionSuccess();
      Key(Key::Tab);
    }
    return ::testing::AssertionFailure() << "Tab never reached " << name << " in " << Active();
  }
  ::testing::AssertionResult Choose(std::string_view name) {
    // Return goes to whatever has the focus, so it is pressed only once the named widget has been
    // reached; otherwise the failure is passed on.
    if (auto reached = TabTo(name); !reached) return reached;
    Key(Key::Return);
    return ::testing::AssertionSuccess();
  }
  void WaitOutTheStandby() {
    // An advertisement can cover the screen at the start or come up during the wait, so it is
    // closed both before and after.
    CloseAdvertisement();
    ASSERT_TRUE(StepUntil([&] { return Shown("BattleStartButton"); }, 35, false));
    CloseAdvertisement();
  }
};

TEST_F(FirstHourTest, ANewPlayerReachesAFirstFightWithOneDrawing) {
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));
  EXPECT_EQ(game().Get<engine::ui::Button>("toPaintButton")->DisplayLabel(), "Draw your fighter!");
  ASSERT_TRUE(Press("toPaintButton"));
  ASSERT_TRUE(WaitForScene(scene::Paint));
  DrawStroke({{8, 8}, {20, 8}, {40, 8}, {40, 30}});
  ASSERT_TRUE(Press("FinishButton"));
  ASSERT_TRUE(Press("NameFinishButton"));
  ASSERT_TRUE(WaitForScene(scene::Title));
  ASSERT_TRUE(Shown("FirstFightWindow"));
  EXPECT_FALSE(Shown("PleaseReview")) << "the review question waits for a later visit";
  auto stored = Repository::GetCharactors();
  ASSERT_TRUE(stored);
  // An assert rather than an expect, because the first element is read further down.
  ASSERT_EQ(stored->size(), 1u);

  ASSERT_TRUE(Press("FirstFightButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleLocalSelect));
  ASSERT_TRUE(InSlot("leftBox"));
  EXPECT_EQ(InSlot("leftBox")->id, (*stored)[0]->id);
  // The pointer is held past the scene changes, since the opponent's id is needed again after the
  // duel.
  const core::CharactorPtr opponent = InSlot("rightBox");
  ASSERT_TRUE(opponent) << "a sample character stands in as the opponent";
  ASSERT_TRUE(Press("playButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleStandBy));
  WaitOutTheStandby();
  ASSERT_TRUE(Press("BattleStartButton"));
  FightToTheEnd();
  ASSERT_TRUE(Battle()->Rules()->GetDuelResult());
  // The sample was lent: it is neither stored nor rated as the player's.
  EXPECT_EQ(Repository::GetCharactors()->size(), 1u);
  EXPECT_EQ(Repository::GetRatesById()->count(opponent->id), 0u);
}

TEST_F(FirstHourTest, TheKeyboardAloneGoesFromTheTitleThroughADuelAndBack) {
  // Both are stored before the game starts, so the chooser has two characters to offer, one for
  // each side.
  auto first = StoredCharactor(3, 1600);
  auto second = StoredCharactor(4, 1500);
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));
  ASSERT_TRUE(Choose("toBattleLocalButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleLocalSelect));
  Frames(1);
  EXPECT_TRUE(game().engine().focus().Visible()) << "the new screen shows where the focus is";

  ASSERT_TRUE(Choose("leftBox/Choose"));
  ASSERT_TRUE(WaitForScene(scene::CharaChoose));
  Frames(5);  // the items appear
  ASSERT_TRUE(Choose("Chara0/Select"));
  ASSERT_TRUE(WaitForScene(scene::BattleLocalSelect));
  ASSERT_TRUE(Choose("rightBox/Choose"));
  ASSERT_TRUE(WaitForScene(scene::CharaChoose));
  Frames(5);
  ASSERT_TRUE(Choose("Chara1/Select"));
  ASSERT_TRUE(WaitForScene(scene::BattleLocalSelect));
  ASSERT_TRUE(InSlot("leftBox") && InSlot("rightBox"));

  ASSERT_TRUE(Choose("playButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleStandBy));
  // The house interstitial comes up a few frames in, over the whole screen with its close button
  // focused: Return closes it. While it is up nothing under it takes Return.
  ASSERT_TRUE(StepUntil([&] { return Shown("HouseAdClose") && Focused() == "HouseAdClose"; }, 10, false));
  Key(Key::Return);
  ASSERT_TRUE(StepUntil([&] { return !game().engine().scenes().IsLoaded(scene::HouseAd); }, 2, false));
  ASSERT_TRUE(StepUntil([&] { return Shown("BattleStartButton"); }, 35, false));
  Key(Key::Return);
  ASSERT_TRUE(WaitForScene(scene::Battle)) << "at " << Active() << ", focus on " << Focused();
  FightToTheEnd();
  ASSERT_TRUE(StepUntil([&] { return Shown("ToTitleButton"); }));
  CloseAdvertisement();
  // An advertisement may come up again at any step and take the focus, so it is closed on each
  // try. Choose itself runs frames, so the title may already be there when it fails to find the
  // button; that counts as done. The cast is needed because AssertionResult converts to bool only
  // explicitly.
  ASSERT_TRUE(StepUntil([&] {
    if (game().engine().scenes().IsLoaded(scene::HouseAd)) CloseAdvertisement();
    return static_cast<bool>(Choose("ToTitleButton")) || AtScene(scene::Title);
  }));
  ASSERT_TRUE(WaitForScene(scene::Title));
}

}  // namespace
}  // namespace doodle::road
