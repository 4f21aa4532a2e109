/*
 * Plays strategy battles inside their scene, feeding key presses and taps and reading back the
 * battle that the manager holds. Open registers the scene with a factory that hands over the
 * battle definition, seeds the global random generator and loads the scene, so a test body starts
 * with a battle already under way. The scene answers through callbacks that write to the fixture's
 * result, results and leaves. One test repeats its battle without a scene and compares the state
 * hashes, and the last one loads the scene with no setup at all.
 */
#include "strategy/scene/StrategyBattleScene.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/SceneTest.h"
#include "shell/ProcessState.h"
#include "shell/ShareAllScenes.h"
#include "strategy/StrategySamples.h"
#include "strategy/scene/StrategyFieldView.h"

namespace doodle::strategy {
namespace {

using engine::Key;

// Both rows follow one button order: five cards, level up, boss, special. The last test relies on
// it when it takes the first kHandSize entries as card keys.
constexpr std::array<Key, 8> kLeftKeys{Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5, Key::Q, Key::W, Key::E};
constexpr std::array<Key, 8> kRightKeys{Key::Num6, Key::Num7, Key::Num8, Key::Num9, Key::Num0, Key::P, Key::O, Key::I};

class StrategyBattleSceneTest : public ::testing::Test, public engine::SceneTest {
 protected:
  void Open(StrategyBattleDef def) {
    RegisterStrategyBattleScene(engine().scenes(), [this, def](engine::Engine&) {
      StrategySceneSetup setup;
      setup.def = def;
      // Counting the calls as well as keeping the value lets a test notice a result delivered
      // twice.
      setup.whenBattleEnd = [this](const StrategyBattleResult& r) {
        result = r;
        ++results;
      };
      setup.leave = [this] { ++leaves; };
      return setup;
    });
    // The seed must be set before Load, because loading already runs the battle's first frame and
    // the headless comparison starts from the same 21.
    engine::Random::Global().InitState(21);
    ASSERT_TRUE(Load(kStrategyBattleSceneName));
    manager = StrategyBattleManager::instance;
    ASSERT_NE(manager, nullptr);
  }
  static StrategyBattleDef Samples(int32_t life) {
    StrategyBattleDef def;
    StrategySamples::FillMissingSides(def);
    def.castleLifeLeft = def.castleLifeRight = life;
    return def;
  }

  StrategyBattleManager* manager = nullptr;
  std::optional<StrategyBattleResult> result;
  int results = 0;
  int leaves = 0;
};

TEST_F(StrategyBattleSceneTest, TwoPeopleOnOneKeyboardPlayABattleToItsEnd) {
  Open(Samples(2000));
  StrategyBattle& battle = manager->Battle();
  // Each side mashes its own keys, one a frame in turn, the way two players share a keyboard.
  int frame = 0;
  while (results == 0 && frame < 60 * 60 * 10) {
    // Left presses on frames 0, 6, 12 and right on 3, 9, 15, so the two never share a frame. Each
    // side gets through its eight keys in 48 frames.
    if (frame % 6 == 0) input().PushKeyPress(kLeftKeys[static_cast<size_t>(frame / 6) % kLeftKeys.size()]);
    if (frame % 6 == 3) input().PushKeyPress(kRightKeys[static_cast<size_t>(frame / 6) % kRightKeys.size()]);
    Step();
    ++frame;
  }
  ASSERT_EQ(results, 1) << "a result after " << frame << " frames";
  EXPECT_TRUE(battle.IsBattleEnd());
  EXPECT_EQ(result->lives[0] == 0 || result->lives[1] == 0, true);
  // Only a strictly lower left life gives the right side the win, so two castles at 0 count as a
  // left win.
  EXPECT_EQ(result->winner, result->lives[0] < result->lives[1] ? Winner::winnerRight : Winner::winnerLeft);
  EXPECT_GT(battle.Left().SummonedCount(), 1);
  EXPECT_GT(battle.Right().SummonedCount(), 1);
  EXPECT_GT(battle.Left().PressCount(StrategyButton::LevelUp) + battle.Right().PressCount(StrategyButton::LevelUp), 0);
  StepSeconds(5);
  EXPECT_EQ(results, 1) << "the result comes once";
  EXPECT_NE(Find("EndDisp"), nullptr);
}

TEST_F(StrategyBattleSceneTest, OnScreenTheBattleIsFrameForFrameTheHeadlessOne) {
  StrategyBattleDef def = Samples(8000);
  def.cpuLeft = def.cpuRight = true;
  Open(def);
  // The scene stepped its first frame on loading.
  while (manager->Battle().Frames() < 1200) Step();
  const uint64_t onScreen = manager->Battle().StateHash();
  // Equal hashes would prove little for an empty field, so units must be out by frame 1200.
  ASSERT_GT(manager->Battle().Units().size(), 0u);

  // The generator is global and the run on screen may have drawn from it, so it goes back to 21
  // before the second battle starts.
  engine::Random::Global().InitState(21);
  HeadlessStrategyPresenter presenter;
  def.language = core::LANGUAGE::ENGLISH;
  StrategyBattle headless(def, presenter);
  headless.Start();
  while (headless.Frames() < 1200) headless.Tick();
  EXPECT_EQ(headless.StateHash(), onScreen);
}

TEST_F(StrategyBattleSceneTest, TheCpuSideTakesNoKeysNorTouchesAndPlaysByItself) {
  StrategyBattleDef def = Samples(8000);
  def.cpuLeft = true;
  Open(def);
  EXPECT_TRUE(Find("ControlBlock")->activeInHierarchy());
  EXPECT_EQ(engine().ShortcutTarget(Key::Q), nullptr) << "covered by the CPU's block";
  StepSeconds(12);
  EXPECT_NE(engine().ShortcutTarget(Key::P), nullptr) << "the person's side answers its keys";
  EXPECT_FALSE(Tap("CharactorAtHands")) << "the left hand is covered";
  const StrategyPlayer& cpu = manager->Battle().Left();
  int32_t presses = 0;
  for (int b = 0; b < 8; ++b) presses += cpu.PressCount(static_cast<StrategyButton>(b));
  EXPECT_GT(presses, 0) << "the CPU pressed its own buttons";
}

TEST_F(StrategyBattleSceneTest, EscapePausesTheBattleClockAndSpeedRunsItFaster) {
  Open(Samples(8000));
  StrategyBattle& battle = manager->Battle();
  StepFrames(10);
  PressKey(Key::Escape);
  ASSERT_TRUE(manager->IsPaused());
  EXPECT_TRUE(Find("PausePanel")->activeInHierarchy());
  const int64_t frames = battle.Frames();
  StepSeconds(2);
  EXPECT_EQ(battle.Frames(), frames);
  PressKey(Key::Q);
  EXPECT_EQ(battle.Left().PressCount(StrategyButton::LevelUp), 0);
  PressKey(Key::Escape);
  EXPECT_FALSE(manager->IsPaused());
  ASSERT_TRUE(Tap("SpeedButton"));
  ASSERT_TRUE(Tap("SpeedButton"));
  EXPECT_EQ(manager->Speed(), 4);
  const int64_t before = battle.Frames();
  StepFrames(60);
  // At speed 4 each scene frame advances the battle by four of its own: 60 × 4 = 240.
  EXPECT_EQ(battle.Frames() - before, 240);
  ASSERT_TRUE(Tap("PauseButton"));
  ASSERT_TRUE(Tap("LeaveButton"));
  EXPECT_EQ(leaves, 1);
}

TEST_F(StrategyBattleSceneTest, FiftyUnitsOnTheFieldShowAndBlockTheHandForTouches) {
  // The huge castle life keeps the battle from ending while the field fills up.
  Open(Samples(1000000000));
  StrategyBattle& battle = manager->Battle();
  StrategyPlayer& left = battle.Left();
  // Stops once the sortie exceeds the limit, or after 36000 battle frames, so a field that does
  // not fill fails the assertion below instead of hanging.
  while (left.CharaInSortie().size() <= StrategyPlayer::kSotieLimit && battle.Frames() < 60 * 600) {
    for (int i = 0; i < kHandSize; ++i) left.Press(CardButton(i));
    left.Press(StrategyButton::LevelUp);
    Step();
  }
  ASSERT_GT(left.CharaInSortie().size(), StrategyPlayer::kSotieLimit);
  Step();
  EXPECT_TRUE(Find("SotieLimitOverRay")->activeInHierarchy());
  EXPECT_FALSE(left.PressByPerson(StrategyButton::Card1));
  EXPECT_EQ(Find("Field")->GetComponent<StrategyFieldView>()->ShownUnits(), battle.Units().size());
}

TEST(StrategyBattleSceneFlowTest, WithoutParametersTheSampleTeamsFight) {
  shell::ForgetProcessState();
  engine::SceneTest scene;
  RegisterStrategyBattleScene(scene.engine().scenes());
  ASSERT_TRUE(scene.Load(kStrategyBattleSceneName));
  StrategyBattleManager* manager = StrategyBattleManager::instance;
  ASSERT_NE(manager, nullptr);
  const StrategyPlayer& left = manager->Battle().Left();
  EXPECT_EQ(left.Cards()[0].GetCharactor()->name, core::Const::GetSampleChara(1)->name);
  EXPECT_EQ(manager->Battle().Right().GetBossButton().Boss()->name, core::Const::GetSampleChara(6)->name);
  EXPECT_FALSE(left.Cards()[3].HasCharactor());
  EXPECT_FALSE(left.IsCpuPlay());
  // Every sample card costs more than the 200 of level 1.
  scene.StepSeconds(11);
  scene.PressKey(Key::Q);
  ASSERT_EQ(left.Level(), 2);
  scene.StepSeconds(6);
  // Paying for the first card leaves too little for the next, so five presses give one unit.
  for (int i = 0; i < kHandSize; ++i) scene.PressKey(kLeftKeys[static_cast<size_t>(i)]);
  EXPECT_EQ(left.SummonedCount(), 1) << "one card's cost, the empty cards never";
}

}  // namespace
}  // namespace doodle::strategy
