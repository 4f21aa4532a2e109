/*
 * Checks how a hit point meter glides towards its target rate and how the group of meters picks
 * its layout. SetNextRate sets the target at once, while the shown rate moves a little with each
 * step of the scene, so most tests set a target, let time pass and then read the rate. Init has to
 * come first, as it shows the meter and starts it filling from zero.
 */
#include "battle/HPMaterUI.h"

#include <gtest/gtest.h>

#include "battle/HPMaters.h"
#include "core/ConsistencyError.h"
#include "engine/SceneTest.h"
#include "engine/ui/Text.h"

namespace doodle::battle {
namespace {

using core::Const;

class HPMaterUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenes.Register("Meter", [this](engine::SceneContext& context) {
      // Both objects are created while the scene loads, so the pointers are valid once SetUp has
      // passed its ASSERT.
      meter = &HPMaterUI::Create(context.root, HPMaterDef{});
      maters = &HPMaters::Create(context.root);
    });
    ASSERT_TRUE(scenes.Load("Meter"));
  }
  // Fills the meter and lets it settle at `rate`.
  void SettleAt(float rate) {
    // The waits are generous: filling takes about 2.75 seconds, and even the way from full to
    // empty, with its slow last tenth, takes under 5.
    meter->Init();
    scenes.StepSeconds(6);
    meter->SetNextRate(rate);
    scenes.StepSeconds(8);
  }

  engine::SceneTest scenes;
  HPMaterUI* meter = nullptr;
  HPMaters* maters = nullptr;
};

TEST_F(HPMaterUITest, HiddenUntilInitThenFillsFromEmptyToFull) {
  EXPECT_FALSE(meter->node().activeSelf());
  meter->Init();
  EXPECT_TRUE(meter->node().activeSelf());
  EXPECT_EQ(meter->Rate(), 0);
  EXPECT_EQ(meter->PercentText(), "0%");
  scenes.Step();
  // From 0 towards 1: (1 × 2 + 1) × 0.2 = 0.6 per second.
  EXPECT_NEAR(meter->Rate(), 0.6f / 60, 1e-5);
  EXPECT_EQ(meter->PercentText(), "1%");
  scenes.StepSeconds(3);
  EXPECT_EQ(meter->Rate(), 1);
  EXPECT_EQ(meter->PercentText(), "100%");
}

TEST_F(HPMaterUITest, GlidesAtTheSpeedOfTheGapAndSlowsNearTheTarget) {
  SettleAt(1);
  const float fullWidth = meter->BarWidth();
  EXPECT_GT(fullWidth, 0);
  meter->SetNextRate(0.5f);
  scenes.Step();
  // The gap is 0.5, so the speed is (0.5 × 2 + 1) × 0.2 = 0.4 per second, of which one frame
  // covers a sixtieth.
  EXPECT_NEAR(1 - meter->Rate(), 0.4f / 60, 1e-5);
  // Half-way the gap is smaller, and so is the speed.
  while (meter->Rate() > 0.75f) scenes.Step();
  const float before = meter->Rate();
  scenes.Step();
  EXPECT_LT(before - meter->Rate(), 0.4f / 60);
  scenes.StepSeconds(5);
  EXPECT_EQ(meter->Rate(), 0.5f);  // never passes the target
  EXPECT_EQ(meter->PercentText(), "50%");
  EXPECT_FLOAT_EQ(meter->BarWidth(), fullWidth / 2);
}

TEST_F(HPMaterUITest, SpeedTable) {
  // With a gap of 0 the speed is still 0.2, so a bar close to its target does not stall. From 0.09
  // to 0.01 the gap alone would give 0.232, but below a tenth the drop runs at 0.04. From 0.05 up
  // to 0.5 the gap counts again: (0.45 × 2 + 1) × 0.2 = 0.38.
  struct Case {
    float rate, next, speed;
  } cases[] = {{1, 0.5f, 0.4f}, {0, 1, 0.6f}, {0.09f, 0.01f, 0.04f}, {0.05f, 0.5f, 0.38f}, {0.5f, 0.5f, 0.2f}};
  for (const Case& c : cases) EXPECT_NEAR(HPMaterUI::Speed(c.rate, c.next), c.speed, 1e-6) << c.rate << "→" << c.next;
  EXPECT_EQ(HPMaterUI::PercentOf(0.29f), "29%");
  // A tiny rest is shown as 1%, so a fighter still standing does not read as 0%.
  EXPECT_EQ(HPMaterUI::PercentOf(0.001f), "1%");
  EXPECT_EQ(HPMaterUI::PercentOf(0), "0%");
}

TEST_F(HPMaterUITest, BelowOneTenthMovesSlowlyAndKnockedOutFades) {
  SettleAt(0.08f);
  meter->SetNextRate(-3);  // clamped to 0
  EXPECT_EQ(meter->NextRate(), 0);
  scenes.StepSeconds(1);
  // 0.08 less one second at 0.04 leaves 0.04; the next two seconds are more than enough to reach
  // 0.
  EXPECT_NEAR(meter->Rate(), 0.04f, 1e-3);
  scenes.StepSeconds(2);
  EXPECT_EQ(meter->Rate(), 0);
  EXPECT_EQ(meter->PercentText(), "0%");
  EXPECT_FLOAT_EQ(scenes.Find("PercentText")->alpha, HPMaterUI::kKnockedOutAlpha);
  EXPECT_FLOAT_EQ(scenes.Find("NameText")->alpha, HPMaterUI::kKnockedOutAlpha);
  EXPECT_EQ(meter->BarColor(), HPMaterUI::HPColor(0));
}

TEST_F(HPMaterUITest, MeterGroupLayouts) {
  auto fighter = [](const char* name) {
    auto c = std::make_shared<core::Charactor>();
    c->name = name;
    c->maxHitPoint = c->hitPoint = 100;
    return c;
  };
  std::vector<core::CharactorPtr> five{fighter("a"), fighter("b"), fighter("c"), fighter("d"), fighter("e")};
  EXPECT_FALSE(maters->Vs().activeSelf());
  EXPECT_FALSE(maters->BattleRoyal().activeSelf());

  // Caught by hand instead of with EXPECT_THROW, because the message has to match as well.
  try {
    maters->Init(Const::BattleType::VsOnline, {five[0], five[1]});
    ADD_FAILURE() << "VsOnline has no layout of its own";
  } catch (const core::ConsistencyError& error) {
    EXPECT_EQ(std::string(error.what()), "そのtypeは非考慮：VsOnline");
  }

  maters->Init(Const::BattleType::BattleRoyal, five);
  EXPECT_TRUE(maters->BattleRoyal().activeSelf());
  EXPECT_FALSE(maters->Vs().activeSelf());
  // Goes over all slots, so those beyond the five fighters are checked to be hidden.
  for (size_t i = 0; i < HPMaters::kBattleRoyalSlots; ++i)
    EXPECT_EQ(maters->MaterUIs()[i]->node().activeSelf(), i < five.size()) << i;
  five[2]->hitPoint = 25;
  maters->RefreshAllBattleRoyal(five);
  // 25 of 100 hit points. The target changes without a step, so it can be compared exactly.
  EXPECT_EQ(maters->MaterUIs()[2]->NextRate(), 0.25f);
  maters->Select(five, {five[2].get()});
  EXPECT_TRUE(maters->MaterUIs()[2]->IsSelected());
  EXPECT_FALSE(maters->MaterUIs()[1]->IsSelected());
  maters->DeSelectAll();
  EXPECT_FALSE(maters->MaterUIs()[2]->IsSelected());

  // A second Init has to undo the first layout as well as show its own.
  maters->Init(Const::BattleType::VsLocal, {five[0], five[1]});
  EXPECT_TRUE(maters->Vs().activeSelf());
  EXPECT_FALSE(maters->BattleRoyal().activeSelf());
  EXPECT_TRUE(maters->VsP02Mater().node().activeSelf());
}

}  // namespace
}  // namespace doodle::battle
