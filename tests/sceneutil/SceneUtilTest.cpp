/*
 * Exercises small scene components one at a time, each in a scene made for it. Build registers a
 * builder that puts a Target node under the root, lets the test add its components there, and
 * loads the scene. The tests then step frames, or check at once what has to be done on loading.
 * Pointers caught inside the builder belong to the scene loaded last, so a loop that builds again
 * must fetch them anew.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/SceneTest.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Text.h"
#include "sceneutil/AnimateAndCallback.h"
#include "sceneutil/CellSizeAdjuster.h"
#include "sceneutil/DestroyWhenAnimationStop.h"
#include "sceneutil/Dummy.h"
#include "sceneutil/EditorOnly.h"
#include "sceneutil/LogDisplay.h"
#include "sceneutil/Staggered.h"
#include "sceneutil/VariousResolutions.h"

namespace doodle::sceneutil {
namespace {

// The clip animates nothing; its length alone decides how long an animator plays before it stops.
engine::AnimationClip OneShot(std::string name, float length) {
  engine::AnimationClip clip;
  clip.name = std::move(name);
  clip.length = length;
  return clip;
}

class SceneUtilTest : public ::testing::Test {
 protected:
  // Builds a one-node scene with whatever the test adds.
  engine::Node& Build(std::function<void(engine::Node&)> add) {
    // The builder runs during Load, while the test's locals that add refers to are still alive,
    // and it sets root_ before the return below uses it.
    test_.Register("S", [this, add](engine::SceneContext& c) {
      root_ = &c.root;
      add(c.root.AddChild("Target"));
    });
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(test_.Load("S"));
    return *root_;
  }
  engine::SceneTest test_;
  engine::Node* root_ = nullptr;
};

TEST_F(SceneUtilTest, DestroyWhenAnimationStopWaitsForEitherPlayerAndDestroysOnce) {
  int destroyedCount = 0;
  struct Case {
    bool player, machine;
    float playerLength, machineLength;
    bool destroyed;
  };
  // One second is stepped, so a 0.5 s clip has ended and a 2 s clip still plays. The first two
  // cases swap which player ends first; with no player at all the target must stay.
  for (const Case c : {Case{true, true, 0.5f, 2.0f, true}, Case{true, true, 2.0f, 0.5f, true},
                       Case{false, false, 0, 0, false}, Case{true, false, 0.5f, 0, true}}) {
    Build([&](engine::Node& target) {
      engine::Node& actor = target.AddChild("Actor");
      auto& watch = actor.AddComponent<DestroyWhenAnimationStop>();
      watch.useOwnAnimators = false;
      // The target is the parent of the watching node, so the component takes itself away along
      // with it.
      watch.destroyTarget = &target;
      if (c.player) {
        auto& a = actor.AddComponent<engine::Animator>(std::vector{OneShot("a", c.playerLength)});
        a.defaultClip = "a";
        watch.animation = &a;
      }
      if (c.machine) {
        auto& m = target.AddComponent<engine::Animator>(std::vector{OneShot("m", c.machineLength)});
        m.defaultClip = "m";
        watch.animator = &m;
      }
      // Counts the teardowns, because a missing node alone would not show whether it was destroyed
      // twice.
      struct Count : engine::Behaviour {
        int* n;
        explicit Count(int* n) : n(n) {}
        void OnDestroy() override { ++*n; }
      };
      target.AddComponent<Count>(&destroyedCount);
    });
    destroyedCount = 0;  // the previous case's scene went away in the first frame
    test_.StepSeconds(1);
    EXPECT_EQ(test_.Find("Target") == nullptr, c.destroyed);
    EXPECT_EQ(destroyedCount, c.destroyed ? 1 : 0);
  }
}

// The field of view grows as the screen gets narrower than 16:9. For 1024 x 768 the factor is
// 1.7778 / 1.3333 = 1.3333, so 60 becomes 80 degrees. A zero side leaves 60 as it is, and the
// extremely tall 10 x 2000 screen ends at the cap.
TEST_F(SceneUtilTest, VariousResolutionsScalesByTheAspectAndSkipsAZeroScreen) {
  struct Case {
    engine::Vec2 screen;
    float expected;
  };
  for (const Case c : {Case{{1920, 1080}, 60.0f}, Case{{1024, 768}, 60.0f * 1.3333333f}, Case{{1280, 0}, 60.0f},
                       Case{{0, 0}, 60.0f}, Case{{10, 2000}, VariousResolutions::kMaxFieldOfView}}) {
    // Set before the scene is built, so the component finds this size when it starts.
    test_.engine().SetScreenSize(c.screen);
    engine::Camera* camera = nullptr;
    Build([&](engine::Node& target) {
      camera = &target.AddComponent<engine::Camera>();
      target.AddComponent<VariousResolutions>().Camera = camera;
    });
    // No frame is stepped after Build, so the angle has to be set by the time the scene is loaded.
    EXPECT_NEAR(camera->fieldOfView(), c.expected, 1e-3) << c.screen.x << " x " << c.screen.y;
    EXPECT_LT(camera->fieldOfView(), 180.0f);
  }
}

TEST_F(SceneUtilTest, LogDisplayShowsTheLatestLineFromAnyThreadInUpdate) {
  engine::ui::Text* text = nullptr;
  Build([&](engine::Node& target) {
    text = &target.AddComponent<engine::ui::Text>();
    target.AddComponent<LogDisplay>();
  });
  // Joined at once, so both lines are logged before the checks and the empty text below is not a
  // matter of timing.
  std::thread([] {
    engine::Log::Message("first");
    engine::Log::Message("second");
  }).join();
  EXPECT_EQ(text->DisplayText(), "");  // worker threads never write the widget
  test_.Step();
  // Two lines came between frames and only the later one is shown.
  EXPECT_EQ(text->DisplayText(), "second");
  engine::Log::Warning("third");
  test_.Step();
  EXPECT_EQ(text->DisplayText(), "third");
  test_.Find("Target")->Destroy();
  test_.Step();
  engine::Log::Message("after the display is gone");  // nothing left to write to
}

TEST_F(SceneUtilTest, SmallChoresOnCreation) {
  int fired = 0;
  engine::Node& root = Build([&](engine::Node& target) {
    target.AddChild("Hidden").AddComponent<Dummy>();
    target.AddChild("EditorHelper").AddComponent<EditorOnly>();
    auto& relay = target.AddComponent<AnimateAndCallback>();
    relay.Event.push_back([&] { ++fired; });
    target.AddComponent<AnimateAndCallback>();  // a second relay keeps its own listeners
    engine::Node& grid = target.AddChild("Grid");
    grid.AddComponent<engine::ui::Grid>().spacing = {8, 4};
    grid.AddComponent<CellSizeAdjuster>(&target);
    // The size is set after the adjuster was added, so the adjuster has to read it later than in
    // its constructor.
    target.SetRect(0, 0, 400, 300);
  });
  // The two components differ: one leaves its node in the scene but inactive, the other removes it
  // altogether.
  EXPECT_FALSE(test_.Find("Hidden")->activeSelf());
  EXPECT_EQ(test_.Find("EditorHelper"), nullptr);
  for (auto* relay : root.GetComponentsInChildren<AnimateAndCallback>()) relay->Invoke();
  // Both relays were invoked, but only the first has a listener.
  EXPECT_EQ(fired, 1);
  // Each cell is half the target less one whole spacing: 400 / 2 - 8 = 192 and 300 / 2 - 4 = 146.
  EXPECT_EQ(test_.Get<engine::ui::Grid>("Grid")->cellSize, (engine::Vec2{192, 146}));
}

TEST_F(SceneUtilTest, StaggeredMakingCreatesAFixedNumberEachFrame) {
  // However slow the machine, the same items exist after the same frames.
  struct Owner : engine::Behaviour {};
  Owner* owner = nullptr;
  Build([&](engine::Node& target) { owner = &target.AddComponent<Owner>(); });
  std::vector<size_t> made;
  bool parentGone = false;
  // Twelve items at five a frame would take three frames. Returning false ends the sequence, so
  // items 10 and 11 are not made later either.
  owner->StartSequence(MakeStaggered(12, 5, [&](size_t i) {
    if (parentGone) return false;
    made.push_back(i);
    return true;
  }));
  EXPECT_TRUE(made.empty());  // the first items wait for the next frame
  std::vector<size_t> afterEachFrame;
  for (int frame = 0; frame < 5; ++frame) {
    test_.Step(engine::SceneTest::kFrame);
    afterEachFrame.push_back(made.size());
    if (made.size() == 10) parentGone = true;  // stops before the third frame's items
  }
  EXPECT_EQ(afterEachFrame, (std::vector<size_t>{5, 10, 10, 10, 10}));
  // The index counts from 0, so ten items end at 9.
  EXPECT_EQ(made.back(), 9u);
}

}  // namespace
}  // namespace doodle::sceneutil
