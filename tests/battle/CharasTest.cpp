#include "battle/Charas.h"

#include <gtest/gtest.h>

#include "battle/StageClips.h"
#include "engine/Animator.h"
#include "engine/SceneTest.h"

namespace doodle::battle {
namespace {

using engine::AnimationClip;

// A stage with two short clips: "BAttack" (0.5 s, impact at 0.2 s) and "maai" (0.5 s).
class CharasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenes.Register("Stage", [this](engine::SceneContext& context) {
      engine::Node& stage = context.root.AddChild("Stage");
      std::vector<AnimationClip> clips{
          {"BAttack", 0.5f, false, {}, {{0.2f, std::string(StageClips::kAttackHit)}}},
          {"maai", 0.5f, false, {}, {}},
      };
      animator = &stage.AddComponent<engine::Animator>(clips, StageClips::Transitions());
      animator->applyToNode = false;
      charas = &stage.AddComponent<Charas>();
      charas->SetStage(*animator, nullptr, {});
      charas->Init([this] { ++impacts; });
    });
    ASSERT_TRUE(scenes.Load("Stage"));
  }
  Continuation Count(int& counter) {
    return Continuation([&counter] { ++counter; });
  }

  engine::SceneTest scenes;
  engine::Animator* animator = nullptr;
  Charas* charas = nullptr;
  int impacts = 0;
};

TEST_F(CharasTest, EachRequestContinuesOnceThoughTheEndLastsManyFrames) {
  int ended = 0;
  charas->animationAndCallback(CharasAnimation::BAttack, Count(ended));
  scenes.StepSeconds(0.4);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(impacts, 1);
  scenes.StepSeconds(2);  // the clip holds its last frame all this time
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(impacts, 1);
  EXPECT_FALSE(charas->HasPendingCallback());

  // The same clip again: the old clip's end is not the new request's end.
  int again = 0;
  charas->animationAndCallback(CharasAnimation::BAttack, Count(again));
  scenes.Step();
  EXPECT_EQ(again, 0);
  scenes.StepSeconds(0.6);
  EXPECT_EQ(again, 1);
  EXPECT_EQ(impacts, 2);
}

TEST_F(CharasTest, InvalidFollowsTheRunningClipOrTheNextFrame) {
  // Nothing runs (the last clip ended long ago): the next frame, not inside the call.
  int first = 0;
  charas->animationAndCallback(CharasAnimation::maai, Count(first));
  scenes.StepSeconds(1);
  ASSERT_EQ(first, 1);
  int idle = 0;
  charas->animationAndCallback(CharasAnimation::Invalid, Count(idle));
  EXPECT_EQ(idle, 0);
  scenes.Step();
  EXPECT_EQ(idle, 1);

  // A clip is running: its end continues the Invalid request.
  int running = 0, follow = 0;
  charas->animationAndCallback(CharasAnimation::maai, Count(running));
  scenes.StepSeconds(0.2);
  charas->animationAndCallback(CharasAnimation::Invalid, Count(follow));
  scenes.StepSeconds(0.1);
  EXPECT_EQ(follow, 0);
  scenes.StepSeconds(0.5);
  EXPECT_EQ(follow, 1);
  EXPECT_EQ(running, 0);  // replaced by the Invalid request
}

TEST_F(CharasTest, InvalidRequestedInTheFrameAnEndWasReportedStillContinues) {
  int chained = 0;
  charas->animationAndCallback(CharasAnimation::maai, Continuation([this, &chained] {
                                 charas->animationAndCallback(CharasAnimation::Invalid,
                                                              Continuation([&chained] { ++chained; }));
                               }));
  scenes.StepSeconds(3);
  EXPECT_EQ(chained, 1);
}

}  // namespace
}  // namespace doodle::battle
