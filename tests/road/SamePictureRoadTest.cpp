#include <gtest/gtest.h>

#include <string>

#include "paint/scene/PaintCanvasView.h"
#include "paint/scene/PaintSceneManager.h"
#include "road/RoadFixture.h"
#include "samepicture/TheSameGameManager.h"
#include "samepicture/TheSameInput.h"
#include "shell/HouseAdService.h"
#include "store/RemoteRepository.h"

namespace doodle::road {
namespace {

namespace scene = shell::scene;
using samepicture::TheSameGameManager;
using Rules = samepicture::TheSameGameRules;

class SamePictureRoadTest : public RoadTest {
 protected:
  TheSameGameManager* Game() { return game().engine().FindComponent<TheSameGameManager>(); }
  const Rules& R() { return *Game()->Rules(); }
  int SlotOf(int area, bool atari) {
    const auto& pictures = R().GetArea(area).pictures;
    for (size_t i = 0; i < pictures.size(); ++i)
      if (pictures[i].atari == atari) return static_cast<int>(i);
    return -1;
  }
  engine::Key KeyOf(int area, int slot) {
    for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
      auto target = samepicture::TheSameInput::KeyTarget(static_cast<engine::Key>(k));
      if (target && target->area == area && target->slot == slot) return static_cast<engine::Key>(k);
    }
    return engine::Key::Unknown;
  }
  static engine::ControllerButton ButtonOf(int slot) {
    constexpr engine::ControllerButton buttons[] = {engine::ControllerButton::LeftShoulder,
                                                    engine::ControllerButton::Y,
                                                    engine::ControllerButton::RightShoulder,
                                                    engine::ControllerButton::X,
                                                    engine::ControllerButton::A,
                                                    engine::ControllerButton::B};
    return buttons[slot];
  }
  void Touch(int area, int slot) {
    engine::Node* picture = game().Find("Area" + std::to_string(area + 1) + "Picture" + std::to_string(slot + 1));
    ASSERT_NE(picture, nullptr);
    const engine::Vec2 p = picture->WorldRect().Center();
    game().input().PushPointerDown(area + 1, p.x, p.y);
    Frames(1);
    game().input().PushPointerUp(area + 1, p.x, p.y);
  }
  void Key(int area, int slot) {
    game().input().PushKeyPress(KeyOf(area, slot));
    Frames(1);
  }
  void WaitForCollecting() {
    ASSERT_TRUE(WaitForScene(scene::TheSameGame));
    ASSERT_TRUE(Game() && Game()->Rules()) << (Game() ? Game()->SetupError() : "no game controller");
    ASSERT_TRUE(StepUntil([&] { return R().GetPhase() == Rules::Phase::Collecting; }));
  }
  // The rewarded video watched to its end, then closed.
  void WatchTheVideo() {
    ASSERT_TRUE(PressWhenReady("watchVideoButton"));
    ASSERT_TRUE(StepUntil([&] { return game().engine().scenes().IsLoaded(scene::HouseAd); }));
    Frames(static_cast<int>(shell::HouseAdService::kRewardedSeconds * 60) + 10);
    CloseAdvertisement();
  }
  void NextRound() { Frames(static_cast<int>(Rules::kAtariShowSeconds * 60) + 6); }
  void PlayToTheResult() {
    for (int i = 0; i < 60 * 60 * 10 && R().GetPhase() != Rules::Phase::Result; ++i) Frames(1);
    ASSERT_EQ(R().GetPhase(), Rules::Phase::Result);
  }
  // The result's next button of an area, then the interstitial, then the same-picture title.
  void Next(int area) {
    const std::string p = "Area" + std::to_string(area + 1);
    const bool won = Shown(p + "ResultWinDisp");
    ASSERT_TRUE(Press(p + (won ? "ResultWinDispNextButton" : "ResultLoseDispNextButton")));
    CloseAdvertisement();
    ASSERT_TRUE(WaitForScene(scene::TheSameTitle));
  }
};

// Title → same-picture title (12 own characters: 12/32, play waits) → a rewarded video fetches 32
// online characters into the profile → a game of four players on a controller, a finger, keys and
// the numpad, with a miss and its lock → the battle → the result → the title again → a game where
// nobody wins in time until one late hit → back to the main title.
TEST_F(SamePictureRoadTest, FetchPlayFourPlayersFightAndBackToTheTitle) {
  for (int kind = 0; kind < 12; ++kind) StoredCharactor(kind, 1500);
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));
  AnswerReviewPrompt();
  ASSERT_TRUE(Press("toTheSameButton"));
  ASSERT_TRUE(WaitForScene(scene::TheSameTitle));
  EXPECT_EQ(TextOf("localCharaCountText"), "12");
  EXPECT_EQ(TextOf("onlineCharaCountText"), "32");
  EXPECT_FALSE(game().Get<engine::ui::Button>("playButton")->interactable);
  EXPECT_FALSE(game().Get<engine::ui::Button>("localCharaUpButton")->interactable);

  WatchTheVideo();
  ASSERT_TRUE(StepUntil([&] { return Profile().GetTheSameData().GetOnlineCharas().size() == 32; }, 20))
      << TextOf("messageText");
  ASSERT_TRUE(StepUntil([&] { return !game().engine().scenes().IsLoaded("Loading"); }));
  EXPECT_EQ(SavedProfile().GetTheSameData().GetOnlineCharas().size(), 32u) << "the fetch is saved";
  EXPECT_TRUE(game().Get<engine::ui::Button>("playButton")->interactable) << TextOf("hintText");

  ASSERT_TRUE(Press("playButton"));
  game().input().PushControllerAdded(9);
  WaitForCollecting();
  // 32 fetched and 12 own, less any character the random fetch brought twice.
  EXPECT_GE(Game()->AllCharactors().size(), 11u);
  EXPECT_LE(Game()->AllCharactors().size(), 44u);
  ASSERT_TRUE(Game()->Devices().HasController(0));

  // 1P misses on the controller and is locked; 2P's finger wins the round and ends the lock.
  game().input().PushControllerButtonDown(9, ButtonOf(SlotOf(0, false)));
  Frames(1);
  EXPECT_TRUE(Shown("Area1HazureDisp"));
  game().input().PushControllerButtonDown(9, ButtonOf(SlotOf(0, true)));
  Frames(1);
  EXPECT_TRUE(R().GetArea(0).won.empty()) << "locked";
  Touch(1, SlotOf(1, true));
  EXPECT_EQ(R().GetArea(1).won.size(), 1u);
  EXPECT_FALSE(Shown("Area1HazureDisp"));
  NextRound();
  Key(2, SlotOf(2, true));
  EXPECT_EQ(R().GetArea(2).won.size(), 1u);
  NextRound();
  Key(3, SlotOf(3, true));
  EXPECT_EQ(R().GetArea(3).won.size(), 1u);
  NextRound();
  game().input().PushControllerButtonDown(9, ButtonOf(SlotOf(0, true)));
  Frames(1);
  EXPECT_EQ(R().GetArea(0).won.size(), 1u);

  PlayToTheResult();
  const int winner = R().Winner();
  ASSERT_GE(winner, 0);
  EXPECT_FALSE(R().Battle()->EndedByBound());
  EXPECT_TRUE(Shown("Area" + std::to_string(winner + 1) + "ResultWinDisp"));
  Next((winner + 1) % 4);

  // Nobody wins in the 30 seconds; 3P's late hit ends the board and wins alone.
  ASSERT_TRUE(PressWhenReady("playButton"));
  WaitForCollecting();
  Frames(31 * 60);
  EXPECT_EQ(R().GetPhase(), Rules::Phase::Collecting);
  EXPECT_EQ(TextOf("Area1countDownText"), "1");
  Touch(2, SlotOf(2, true));
  PlayToTheResult();
  EXPECT_EQ(R().Winner(), 2);
  EXPECT_EQ(TextOf("Area1ResultLoseDispText"),
            core::translation::SelectLang() == core::LANGUAGE::JAPANESE ? "3P の\u3000しょうり" : "3P Win");
  Next(2);
  ASSERT_TRUE(Press("backButton"));
  ASSERT_TRUE(WaitForScene(scene::Title));
}

// With the online store gone the fetch fails: the overlay goes, the screen says so, the online
// characters fetched before stay.
TEST_F(SamePictureRoadTest, AFailedFetchKeepsTheCharactersFetchedBefore) {
  for (int kind = 0; kind < 12; ++kind) StoredCharactor(kind, 1500);
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));
  AnswerReviewPrompt();
  ASSERT_TRUE(Press("toTheSameButton"));
  ASSERT_TRUE(WaitForScene(scene::TheSameTitle));
  store::RemoteRepository::Install(nullptr);
  WatchTheVideo();
  ASSERT_TRUE(StepUntil([&] { return !TextOf("messageText").empty(); }, 20));
  ASSERT_TRUE(StepUntil([&] { return !game().engine().scenes().IsLoaded("Loading"); }));
  EXPECT_TRUE(SavedProfile().GetTheSameData().GetOnlineCharas().empty());
  EXPECT_EQ(TextOf("onlineCharaCountText"), "32");
  EXPECT_FALSE(game().Get<engine::ui::Button>("playButton")->interactable);
}

// A new drawing from the same-picture title comes back to it, one more own character in the split.
TEST_F(SamePictureRoadTest, DrawingFromItsTitleComesBackWithOneMoreOwnCharacter) {
  for (int kind = 0; kind < 12; ++kind) StoredCharactor(kind, 1500);
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));
  AnswerReviewPrompt();
  ASSERT_TRUE(Press("toTheSameButton"));
  ASSERT_TRUE(WaitForScene(scene::TheSameTitle));
  ASSERT_TRUE(Press("drawButton"));
  ASSERT_TRUE(WaitForScene(scene::Paint));
  auto& view = game().engine().FindComponent<paint::PaintSceneManager>()->canvasView();
  engine::Vec2 p = view.ToScreen(10, 10);
  game().input().PushPointerDown(engine::Input::kMouse, p.x, p.y);
  Frames(1);
  for (int x = 12; x <= 40; x += 4) {
    p = view.ToScreen(x, 10 + x / 2);
    game().input().PushPointerMove(engine::Input::kMouse, p.x, p.y);
    Frames(1);
  }
  game().input().PushPointerUp(engine::Input::kMouse, p.x, p.y);
  Frames(1);
  ASSERT_TRUE(Press("FinishButton"));
  ASSERT_TRUE(Press("NameFinishButton"));
  ASSERT_TRUE(WaitForScene(scene::TheSameTitle));
  EXPECT_EQ(TextOf("localCharaCountText"), "13");
  EXPECT_EQ(TextOf("onlineCharaCountText"), "31");
}

}  // namespace
}  // namespace doodle::road
