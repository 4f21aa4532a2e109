/*
 * Tests keyframe animation on a node: clips move its properties, raise timed events and hand over
 * to each other through transitions. The fixture loads a scene with one animated node, and loading
 * already runs one frame, so frame counts in the tests start from 1. A step is 1/60 s. Events
 * reach both behaviours on the same node and listeners in onEvent.
 */
#include "engine/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SceneTest.h"

namespace doodle::engine {
namespace {

class EventSink : public Behaviour {
 public:
  std::vector<std::string> events;
  void OnAnimationEvent(std::string_view name) override {
    // The frame number is stored with the name, so tests can check when an event came as well as
    // its order.
    events.push_back(std::string(name) + "@" + std::to_string(time().frameCount));
  }
};

// Each clip drives a different property (y, x or alpha), so a test can tell from the node which
// clip ran. Idle loops; the other two last 0.5 s and stop.
std::vector<AnimationClip> Clips() {
  return {
      {"Idle", 1.0f, true, {{"y", {{0, 0}, {0.5f, -4}, {1, 0}}}}, {{0.5f, "Bob"}}},
      {"Attack", 0.5f, false, {{"x", {{0, 0}, {0.5f, 100}}}}, {{0.25f, "Hit"}, {0.5f, "End"}}},
      {"Fall", 0.5f, false, {{"alpha", {{0, 1}, {0.5f, 0}}}}, {}},
  };
}

struct AnimatorTest : ::testing::Test {
  AnimatorTest() {
    test.Register("S", [this](SceneContext& scene) {
      Node& node = scene.root.AddChild("Fighter");
      // A transition lists source clip, trigger and target. An empty trigger is followed when the
      // source clip ends, and an empty source matches whatever clip is playing.
      animator = &node.AddComponent<Animator>(Clips(), std::vector<AnimatorTransition>{
                                                           {"Idle", "attack", "Attack"},
                                                           {"Attack", "", "Idle"},
                                                           {"", "fall", "Fall"},
                                                       });
      animator->defaultClip = "Idle";
      sink = &node.AddComponent<EventSink>();
    });
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed load
    // is reported with EXPECT.
    EXPECT_TRUE(test.Load("S"));
  }
  SceneTest test;
  Animator* animator = nullptr;
  EventSink* sink = nullptr;
};

TEST_F(AnimatorTest, LoopingClipRaisesItsEventEveryPassAndMovesTheNode) {
  EXPECT_EQ(animator->CurrentClip(), "Idle");
  // The clip began in frame 1 and advanced in it too, so frame 30 reaches 0.5 s.
  test.StepFrames(28);
  EXPECT_TRUE(sink->events.empty());
  EXPECT_NEAR(test.Find("Fighter")->position.y, -4 * (29 / 30.0f), 1e-3);
  // 90 frames have now run, or 1.5 s of a 1 s clip. Normalised time keeps counting past 1 across
  // loops, hence 1.5.
  test.StepFrames(61);
  EXPECT_EQ(sink->events, (std::vector<std::string>{"Bob@30", "Bob@90"}));
  EXPECT_NEAR(animator->NormalizedTime(), 1.5f, 1e-3);
  EXPECT_TRUE(animator->IsPlaying());
}

TEST_F(AnimatorTest, TriggerSwitchesClipAndTheEndTransitionReturns) {
  std::vector<std::string> heard;
  animator->onEvent.push_back([&](std::string_view name) { heard.emplace_back(name); });
  test.StepFrames(5);
  animator->SetTrigger("attack");
  test.Step();
  EXPECT_EQ(animator->CurrentClip(), "Attack");
  // Taking a transition uses up its trigger; otherwise Attack would start again after returning to
  // Idle.
  EXPECT_FALSE(animator->IsTriggerSet("attack"));
  test.StepFrames(30);
  EXPECT_EQ(heard, (std::vector<std::string>{"Hit", "End"}));
  EXPECT_EQ(animator->CurrentClip(), "Idle");
  // Idle has no x track, so x keeps the last value Attack gave it.
  EXPECT_FLOAT_EQ(test.Find("Fighter")->position.x, 100);
}

TEST_F(AnimatorTest, NonLoopingClipEndsAtNormalisedTimeOne) {
  animator->SetTrigger("fall");
  // The clip needs 30 frames for its 0.5 s; one more puts it past the end. No transition leaves
  // Fall, so it stays current but no longer plays.
  test.StepFrames(31);
  EXPECT_EQ(animator->CurrentClip(), "Fall");
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_GE(animator->NormalizedTime(), 1.0f);
  EXPECT_FLOAT_EQ(test.Find("Fighter")->alpha, 0);
  // A trigger with no transition from here stays set, as the state machine keeps it.
  animator->SetTrigger("attack");
  test.Step();
  EXPECT_EQ(animator->CurrentClip(), "Fall");
  EXPECT_TRUE(animator->IsTriggerSet("attack"));
}

TEST(AnimationTrackTest, SamplesLinearlyAndHoldsOutside) {
  // 0.4 lies halfway between the keys at 0.2 and 0.6 and gives 20. Times outside hold the nearest
  // key, and a track without keys gives 0.
  AnimationTrack track{"x", {{0.2f, 10}, {0.6f, 30}}};
  EXPECT_FLOAT_EQ(track.Sample(0), 10);
  EXPECT_FLOAT_EQ(track.Sample(0.4f), 20);
  EXPECT_FLOAT_EQ(track.Sample(5), 30);
  EXPECT_FLOAT_EQ(AnimationTrack{}.Sample(1), 0);
}

}  // namespace
}  // namespace doodle::engine
