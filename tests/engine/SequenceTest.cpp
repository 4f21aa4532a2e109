/*
 * Runs coroutine sequences on a node and checks the frame in which each step happens, and when
 * sequences end. Timed writes "step@frame" entries into its list; the tests start its sequences,
 * step frames and compare the list or the engine's count of running sequences. A sequence belongs
 * to the behaviour that started it, so deactivating or destroying the node affects it too. The
 * last test builds its own engine so that it can destroy it while sequences are waiting.
 */
#include "engine/Sequence.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SceneTest.h"

namespace doodle::engine {
namespace {

// Each step of its sequences writes the frame number it ran in.
class Timed : public Behaviour {
 public:
  std::vector<std::string> steps;
  bool ready = false;

  Sequence Waits() {
    Mark("begin");
    co_await NextFrame{};
    Mark("next");
    co_await Seconds{0.5f};
    Mark("half");
    co_await Until{[this] { return ready; }};
    Mark("ready");
    // The inner sequence starts in the same frame, and this one goes on in the frame in which the
    // inner one finishes.
    co_await Inner();
    Mark("after-inner");
  }
  Sequence Inner() {
    Mark("inner");
    co_await Seconds{0.25f};
    co_await Deepest();
    Mark("inner-end");
  }
  Sequence Deepest() {
    co_await NextFrame{};
    Mark("deepest");
  }
  Sequence Forever() {
    std::vector<int> heapHeld(1000, 7);  // the frame owns memory: a leak would show under ASan
    for (;;) {
      co_await NextFrame{};
      Mark("tick" + std::to_string(heapHeld[0]));
    }
  }
  Sequence Throws() {
    co_await NextFrame{};
    throw std::runtime_error("broken step");
  }
  Sequence ThrowsNested() {
    // The exception comes out of this await, so the line after it is not reached.
    co_await Throws();
    Mark("never");
  }

 private:
  void Mark(std::string what) { steps.push_back(what + "@" + std::to_string(time().frameCount)); }
};

struct SequenceTest : ::testing::Test {
  SequenceTest() {
    test.Register("S", [this](SceneContext& scene) { timed = &scene.root.AddChild("T").AddComponent<Timed>(); });
    // Loads through the scene manager, not through SceneTest::Load, which would step a frame. The
    // count is therefore still 0 when a test starts its sequence.
    EXPECT_TRUE(test.engine().scenes().Load("S"));
  }
  SceneTest test;
  Timed* timed = nullptr;
};

TEST_F(SequenceTest, WaitsForFramesSecondsConditionsAndNestedSequences) {
  // Starting runs the body up to its first wait straight away, hence "begin@0".
  timed->StartSequence(timed->Waits());
  test.StepFrames(35);  // frame 1: next; 0.5 s later (frame 31) half; then waits for ready
  timed->ready = true;
  // Ready is seen in frame 36. The 0.25 s wait takes 15 frames, to 51, and Deepest's NextFrame
  // adds one more, giving 52.
  test.StepFrames(25);
  EXPECT_EQ(timed->steps, (std::vector<std::string>{"begin@0", "next@1", "half@31", "ready@36", "inner@36",
                                                    "deepest@52", "inner-end@52", "after-inner@52"}));
  EXPECT_EQ(test.engine().sequences().Count(), 0u);
}

TEST_F(SequenceTest, ScaledSecondsStopWithTimeScaleZero) {
  timed->StartSequence(timed->Waits());
  test.engine().SetTimeScale(0);
  // NextFrame still passes at time scale 0, but the wait in seconds gets no further. Its 30 frames
  // start counting after frame 100, so "half" comes at 130.
  test.StepFrames(100);
  EXPECT_EQ(timed->steps.back(), "next@1");
  test.engine().SetTimeScale(1);
  test.StepFrames(30);
  EXPECT_EQ(timed->steps.back(), "half@130");
}

TEST_F(SequenceTest, DestroyingTheNodeEndsItsSequencesAndFreesTheirFrames) {
  timed->StartSequence(timed->Forever());
  timed->StartSequence(timed->Waits());
  test.StepFrames(3);
  EXPECT_EQ(test.engine().sequences().Count(), 2u);
  // The node and its sequences are gone after the next step; the frames stepped at the end would
  // show anything still trying to resume.
  test.Find("T")->Destroy();
  test.Step();
  EXPECT_EQ(test.engine().sequences().Count(), 0u);
  test.StepFrames(3);
}

TEST_F(SequenceTest, StopAllAndInactivePause) {
  timed->StartSequence(timed->Forever());
  test.StepFrames(2);
  timed->node().SetActive(false);
  // The five inactive frames add no ticks and are not made up for: one more step brings exactly
  // one more.
  test.StepFrames(5);
  EXPECT_EQ(timed->steps.size(), 2u);
  timed->node().SetActive(true);
  test.Step();
  EXPECT_EQ(timed->steps.size(), 3u);
  timed->StopAllSequences();
  test.StepFrames(3);
  EXPECT_EQ(timed->steps.size(), 3u);
  EXPECT_EQ(test.engine().sequences().Count(), 0u);
}

TEST_F(SequenceTest, AnErrorEndsOnlyItsSequenceAndIsLogged) {
  std::vector<std::string> logged;
  Log::SetSink([&](LogLevel, std::string_view text) { logged.emplace_back(text); });
  timed->StartSequence(timed->ThrowsNested());
  timed->StartSequence(timed->Forever());
  test.StepFrames(3);
  // Must come before the ASSERT, which may return early: the sink refers to the local list and
  // would outlive it.
  Log::SetSink({});
  // One entry, although the exception passed through two nested sequences.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("broken step"), std::string::npos);
  EXPECT_EQ(timed->steps, (std::vector<std::string>{"tick7@1", "tick7@2", "tick7@3"}));
  EXPECT_EQ(test.engine().sequences().Count(), 1u);
}

TEST_F(SequenceTest, EngineTeardownFreesRunningSequences) {
  auto engine = std::make_unique<Engine>();
  engine->scenes().Register("S", [](SceneContext& scene) {
    auto& t = scene.root.AddChild("T").AddComponent<Timed>();
    t.StartSequence(t.Forever());
    t.StartSequence(t.Waits());
  });
  ASSERT_TRUE(engine->scenes().Load("S"));
  engine->Step(1 / 60.0f);
  // Both sequences are suspended here. The test has no expectation of its own after this; it
  // passes if teardown completes, and a memory checker would report frames left behind.
  engine.reset();
}

}  // namespace
}  // namespace doodle::engine
