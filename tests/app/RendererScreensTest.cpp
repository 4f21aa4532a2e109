#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/SoftwareTarget.h"
#include "battle/BattleManager.h"
#include "battle/rules/BattleRules.h"
#include "paint/scene/PaintCanvasView.h"
#include "paint/scene/PaintSceneManager.h"
#include "road/RoadFixture.h"
#include "shell/SceneNames.h"

namespace doodle::app {
namespace {

namespace scene = shell::scene;

// The game's own screens, played as a player would, drawn twice every frame: whole, and only where
// the drawing changed since the last frame, as the software window draws. The two must agree pixel
// for pixel on every frame.
class RendererScreensTest : public road::RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    ASSERT_TRUE(whole_.sdl && damaged_.sdl) << SDL_GetError();
    damaged_.renderer->KeepFrames(true);
  }

  // One frame stepped and drawn both ways.
  void Frame() {
    Frames(1);
    ++frames_;
    whole_.renderer->Draw(game().engine());
    damaged_.renderer->Draw(game().engine());
    if (!damaged_.DrewWhole()) ++partial_;
    const PixelDifference d = Difference(whole_.Pixels(), damaged_.Pixels());
    ASSERT_EQ(d.count, 0u) << "frame " << frames_ << " in " << Active() << ": first at " << d.x << "," << d.y << ", "
                           << damaged_.renderer->Damage().size() << " damaged parts";
  }
  void Watch(int frames) {
    for (int i = 0; i < frames && !HasFatalFailure(); ++i) Frame();
  }
  template <class Condition>
  ::testing::AssertionResult WatchUntil(Condition condition, int most) {
    for (int i = 0; i < most && !HasFatalFailure(); ++i) {
      if (condition()) return ::testing::AssertionSuccess();
      Frame();
    }
    return condition() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "still in " << Active();
  }
  ::testing::AssertionResult WatchUntilScene(std::string_view name) {
    return WatchUntil([&] { return AtScene(name); }, 600);
  }

  // A press of the named node's centre, a frame down and a frame up.
  void Tap(std::string_view name) {
    engine::Node* node = game().Find(name);
    ASSERT_TRUE(node && node->activeInHierarchy()) << "no " << name << " in " << Active();
    const engine::Vec2 at = node->WorldRect().Center();
    ASSERT_EQ(game().engine().HitTest(at), node) << name << " is covered";
    game().input().PushPointerDown(engine::Input::kMouse, at.x, at.y);
    ASSERT_NO_FATAL_FAILURE(Frame());
    game().input().PushPointerUp(engine::Input::kMouse, at.x, at.y);
    ASSERT_NO_FATAL_FAILURE(Frame());
  }
  // A pointer dragged through canvas pixels of the paint scene, a move a frame.
  void Stroke(const std::vector<std::pair<int, int>>& pixels) {
    auto& view = game().engine().FindComponent<paint::PaintSceneManager>()->canvasView();
    engine::Vec2 p = view.ToScreen(pixels.front().first, pixels.front().second);
    game().input().PushPointerDown(engine::Input::kMouse, p.x, p.y);
    ASSERT_NO_FATAL_FAILURE(Frame());
    for (size_t i = 1; i < pixels.size(); ++i) {
      p = view.ToScreen(pixels[i].first, pixels[i].second);
      game().input().PushPointerMove(engine::Input::kMouse, p.x, p.y);
      ASSERT_NO_FATAL_FAILURE(Frame());
    }
    game().input().PushPointerUp(engine::Input::kMouse, p.x, p.y);
    ASSERT_NO_FATAL_FAILURE(Frame());
  }
  // Most frames of a screen should be drawn in parts, or the comparison tests little.
  void ExpectMostlyPartial() { EXPECT_GT(partial_ * 2, frames_) << partial_ << " of " << frames_ << " in parts"; }

  SoftwareTarget whole_, damaged_;
  int frames_ = 0, partial_ = 0;
};

// The title's sky, hills and countdowns, then the wipe into the local duel's setup.
TEST_F(RendererScreensTest, TitleAnimationAndItsWipe) {
  StartGame();
  ASSERT_NO_FATAL_FAILURE(Watch(360));
  ASSERT_NO_FATAL_FAILURE(Tap("toBattleLocalButton"));
  ASSERT_TRUE(WatchUntilScene(scene::BattleLocalSelect));
  ASSERT_NO_FATAL_FAILURE(Watch(60));
  ExpectMostlyPartial();
}

// Strokes in pencil and eraser, a bucket fill, a new colour, undo and redo, the grid, the preview
// text changing with the drawing, and the name panel over it all.
TEST_F(RendererScreensTest, PaintingAFighter) {
  StartGame();
  ASSERT_NO_FATAL_FAILURE(Tap("toBattleLocalButton"));
  ASSERT_TRUE(WatchUntilScene(scene::BattleLocalSelect));
  ASSERT_NO_FATAL_FAILURE(Tap("leftBox/Draw"));
  ASSERT_TRUE(WatchUntilScene(scene::Paint));
  ASSERT_NO_FATAL_FAILURE(Stroke({{8, 8}, {20, 8}, {40, 8}, {40, 30}, {12, 30}, {8, 8}}));
  ASSERT_NO_FATAL_FAILURE(Stroke({{10, 40}, {25, 20}, {30, 45}}));
  ASSERT_NO_FATAL_FAILURE(Tap("GridButton"));
  ASSERT_NO_FATAL_FAILURE(Tap("ColorPicker"));
  ASSERT_NO_FATAL_FAILURE(Tap("BucketButton"));
  ASSERT_NO_FATAL_FAILURE(Stroke({{20, 20}}));
  ASSERT_NO_FATAL_FAILURE(Tap("EraserButton"));
  ASSERT_NO_FATAL_FAILURE(Stroke({{5, 45}, {45, 45}, {45, 5}}));
  ASSERT_NO_FATAL_FAILURE(Tap("UndoButton"));
  ASSERT_NO_FATAL_FAILURE(Tap("RedoButton"));
  ASSERT_NO_FATAL_FAILURE(Tap("GridButton"));
  ASSERT_NO_FATAL_FAILURE(Watch(30));
  ASSERT_NO_FATAL_FAILURE(Tap("FinishButton"));
  ASSERT_TRUE(WatchUntil([&] { return Shown("NamePanel"); }, 120));
  ASSERT_NO_FATAL_FAILURE(Watch(30));
  ASSERT_NO_FATAL_FAILURE(Tap("NameFinishButton"));
  ASSERT_TRUE(WatchUntilScene(scene::BattleLocalSelect));
  ASSERT_NO_FATAL_FAILURE(Watch(30));
  ExpectMostlyPartial();
}

// A sample duel: walking, hits with their flash and shake, popups, meters, to its end.
TEST_F(RendererScreensTest, ADuel) {
  StartGame();
  ASSERT_TRUE(game().Load(scene::Battle));
  ASSERT_TRUE(WatchUntilScene(scene::Battle));
  auto* battle = game().engine().FindComponent<battle::BattleManager>();
  ASSERT_TRUE(battle && battle->Rules());
  ASSERT_NO_FATAL_FAILURE(Watch(30 * 60));
}

// A strategy battle with both sides' units, their arrows and the castles' life.
TEST_F(RendererScreensTest, AStrategyBattle) {
  StartGame();
  ASSERT_TRUE(game().Load(scene::StrategyBattle));
  ASSERT_TRUE(WatchUntilScene(scene::StrategyBattle));
  ASSERT_NO_FATAL_FAILURE(Watch(20 * 60));
  ExpectMostlyPartial();
}

}  // namespace
}  // namespace doodle::app
