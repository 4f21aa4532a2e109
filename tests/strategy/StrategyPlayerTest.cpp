/*
 * Checks a side's resources, levels, cards, heat-ups and castle life, and the boss panel, by
 * pressing buttons and moving time on by hand. The fixture's tests run a started StrategyBattle in
 * frames of a sixtieth of a second. The card and panel tests drive CharactorAtHands and BossButton
 * alone, with lambdas standing for the rest of the battle. Resources grow as frames pass, so a
 * test runs time before it presses a button that costs something.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "strategy/BossButton.h"
#include "strategy/StrategyBattle.h"
#include "strategy/StrategyFixtures.h"

namespace doodle::strategy {
namespace {

using testing::Stats;
using testing::Teams;
using testing::Unit;

// Both sides played by nobody: the test presses the buttons.
class StrategyPlayerTest : public ::testing::Test {
 protected:
  void Make(StrategyBattleDef def) {
    // The generator is global, so it is seeded before the battle is built; otherwise the draws
    // would depend on which tests ran earlier.
    engine::Random::Global().InitState(3);
    battle_ = std::make_unique<StrategyBattle>(std::move(def), presenter_);
    battle_->Start();
  }
  void RunSeconds(float seconds) {
    // 10.7 seconds are 642 frames. Rounding keeps a float product just under a whole number from
    // losing a frame.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) battle_->Tick();
  }
  StrategyPlayer& Left() { return battle_->Left(); }

  // Declared before battle_, which is built with it, so it is destroyed after the battle.
  HeadlessStrategyPresenter presenter_;
  std::unique_ptr<StrategyBattle> battle_;
};

TEST_F(StrategyPlayerTest, ResourcesFillToTheLevelsCapAndLevelUpsCostTheTablesAmount) {
  Make(Teams());
  // 18.5 × 10.7 = 197.95 is still under the cap; 0.2 seconds more would make 201.65, which is held
  // at 200.
  RunSeconds(10.7f);
  EXPECT_LT(Left().ResourcePoint(), 200);
  RunSeconds(0.2f);
  EXPECT_EQ(Left().ResourcePoint(), 200) << "18.5 a second reaches the cap after about 10.8 s";
  EXPECT_TRUE(Left().IsResourcePointMax());

  // No frame runs between the press and the checks, so exactly 200 − 100 = 100 is left.
  ASSERT_TRUE(Left().PressByPerson(StrategyButton::LevelUp));
  EXPECT_EQ(Left().Level(), 2);
  EXPECT_EQ(Left().ResourcePoint(), 100);
  EXPECT_EQ(Left().NextResources(), 200);
  EXPECT_FALSE(Left().PressByPerson(StrategyButton::LevelUp)) << "100 does not cover the 200 of level 2";

  // Six presses lead from level 2 to 8, each after a minute of filling.
  for (int level = 2; level < StrategyPlayer::kMaxLevel; ++level) {
    RunSeconds(60);
    ASSERT_TRUE(Left().Press(StrategyButton::LevelUp)) << "level " << level;
  }
  EXPECT_EQ(Left().Level(), 8);
  EXPECT_TRUE(Left().IsLevelMax());
  const float before = Left().ResourcePoint();
  RunSeconds(1);
  EXPECT_NEAR(Left().ResourcePoint() - before, 67, 0.01);
  // A minute at 67 a second would bring 4020, so the 1600 is the cap of level 8.
  RunSeconds(60);
  EXPECT_EQ(Left().ResourcePoint(), 1600);
  EXPECT_FALSE(Left().IsPressable(StrategyButton::LevelUp)) << "no level after 8";
}

TEST_F(StrategyPlayerTest, TwoLevelUpPressesInOneFrameNeverOverspend) {
  Make(Teams());
  // 6 × 18.5 = 111 pays for one level-up of 100. No frame runs between the two presses, so the
  // first must take its cost at once for the second to be refused.
  RunSeconds(6);
  ASSERT_GE(Left().ResourcePoint(), 100);
  ASSERT_LT(Left().ResourcePoint(), 200);
  EXPECT_TRUE(Left().Press(StrategyButton::LevelUp));
  EXPECT_FALSE(Left().Press(StrategyButton::LevelUp));
  EXPECT_EQ(Left().Level(), 2);
  EXPECT_GE(Left().ResourcePoint(), 0);
}

TEST(CharactorAtHandsTest, ACardNeedsItsWholeCostAndComesBackAfterItsWait) {
  // A total of about 5.0 costs 300.
  const core::CharactorPtr dear = Unit("dear", Stats{999, 100, 150, 100, 100, 15, 50, 1});
  // 299.6 rounds to the cost but does not cover it, so the card has to compare the unrounded
  // value.
  float resources = 299.6f;
  int summoned = 0;
  CharactorAtHands card;
  // The card asks for the resources through the lambda, so changing the variable is enough.
  // Nothing here takes the cost off, which is why 300 also pays for the last summon.
  card.Init(
      dear, [&] { return resources; }, [&](const core::CharactorPtr&) { ++summoned; });
  ASSERT_EQ(card.Cost(), 300);
  EXPECT_EQ(std::lround(resources), 300) << "the display already shows 300";
  EXPECT_FALSE(card.IsPressable());
  EXPECT_FALSE(card.Sortie());

  resources = 300;
  EXPECT_TRUE(card.Sortie());
  EXPECT_EQ(summoned, 1);
  EXPECT_TRUE(card.IsWaiting());
  EXPECT_FALSE(card.Sortie()) << "cooling down";
  // One frame short of the wait the card must still be waiting. Two more frames follow, not one,
  // because summed sixtieths can fall slightly short of the exact time.
  const int frames = static_cast<int>(std::ceil(dear->GetWaitSecond() * 60));
  for (int i = 0; i < frames - 1; ++i) card.ElapsedTimeSecond(1.0f / 60);
  EXPECT_TRUE(card.IsWaiting());
  card.ElapsedTimeSecond(1.0f / 60);
  card.ElapsedTimeSecond(1.0f / 60);
  EXPECT_FALSE(card.IsWaiting());
  EXPECT_TRUE(card.Sortie()) << "a card can be summoned again and again";

  const core::CharactorPtr broken = Unit("broken");
  broken->maxHitPoint = broken->attackPoint = broken->diffencePoint = broken->maxSpeedPoint = 0;
  broken->hissatsuHatsudoRate = broken->hitRate = broken->dodgeRate = 0;
  CharactorAtHands noWait;
  noWait.Init(
      broken, [] { return 1000.0f; }, [](const core::CharactorPtr&) {});
  ASSERT_TRUE(noWait.Sortie());
  noWait.ElapsedTimeSecond(1.0f / 60);
  EXPECT_FALSE(noWait.IsWaiting()) << "a wait of 0 is over at once, not never";
}

TEST_F(StrategyPlayerTest, CardsWithoutAMemberAreNeverPressable) {
  Make(Teams());
  // Half a minute fills the resources to the cap, so an empty card is not refused for want of
  // them. Card1 succeeding at the end confirms it.
  RunSeconds(30);
  for (int i = 3; i < kHandSize; ++i) {
    EXPECT_FALSE(Left().Cards()[static_cast<size_t>(i)].HasCharactor());
    EXPECT_FALSE(Left().Press(CardButton(i)));
  }
  EXPECT_TRUE(Left().Press(StrategyButton::Card1));
}

TEST_F(StrategyPlayerTest, ASummonAfterAHeatUpIsScaledByTheFullRateAgainAtTheNext) {
  Make(Teams());
  const core::CharactorPtr member = Left().Cards()[0].GetCharactor();
  Left().HeatUp();
  ASSERT_EQ(Left().HeatUpRate(), 2);
  RunSeconds(8);
  ASSERT_TRUE(Left().Press(StrategyButton::Card1));
  // The newest summon is at the back of the list.
  const core::CharactorPtr& record = Left().CharaInSortie().back()->GetCharactor();
  // The summon starts from the card's own member at the current rate of 2: life 500 / 2 = 250,
  // attack 60 × 2 = 120. Its own rate reads 1, so the next heat-up applies the full 3 and not 3 /
  // 2, giving life 250 / 3 = 83 and attack 360.
  EXPECT_EQ(record->maxHitPoint, member->maxHitPoint / 2);
  EXPECT_EQ(record->attackPoint, member->attackPoint * 2);
  EXPECT_EQ(record->NowHeatUpRate(), 1) << "the generator's copy starts again at 1";
  Left().HeatUp();
  EXPECT_EQ(record->maxHitPoint, member->maxHitPoint / 2 / 3);
  EXPECT_EQ(record->attackPoint, member->attackPoint * 2 * 3);
}

TEST_F(StrategyPlayerTest, ACastleLosesAtMostItsLifeAndNeverHealsFromANegativeDamage) {
  Make(Teams());
  // The castle starts with 8000. The last blow of 9000 exceeds the 5000 left and must stop at 0.
  Left().DeleteLife(3000);
  EXPECT_EQ(Left().GetLife(), 5000);
  Left().DeleteLife(-400);
  EXPECT_EQ(Left().GetLife(), 5000);
  Left().DeleteLife(9000);
  EXPECT_EQ(Left().GetLife(), 0);
  EXPECT_TRUE(Left().IsDead());
}

TEST(BossButtonTest, TheGaugeFillsInTotalTimesTenSecondsAndSlowsAfterEachSortie) {
  const core::CharactorPtr boss = Unit("boss");
  BossButton panel;
  int sorties = 0;
  panel.Init(
      *boss, [&](const core::CharactorPtr&) { ++sorties; }, [] {});
  // The doubled values are worked out from boss after Init, so the panel must double a copy and
  // leave the caller's record alone.
  EXPECT_EQ(panel.Boss()->maxHitPoint, boss->maxHitPoint * 2);
  EXPECT_EQ(panel.Boss()->hitPoint, boss->maxHitPoint * 2);
  EXPECT_EQ(panel.Boss()->diffencePoint, boss->diffencePoint * 2);
  EXPECT_EQ(panel.Boss()->hissatsuAttackPoint, boss->hissatsuAttackPoint * 2);
  EXPECT_EQ(panel.Boss()->attackPoint, boss->attackPoint);

  // The limit on frames ends the loop if the gauge never fills, and the time check then fails
  // instead of hanging.
  auto framesToFill = [&] {
    int frames = 0;
    while (!panel.IsSotiePressable() && frames < 100000) panel.ElapsedTimeSecond(1.0f / 60), ++frames;
    return frames;
  };
  const float first = panel.Boss()->GetTotalPoint() * 10;
  EXPECT_NEAR(framesToFill() / 60.0, first, 2.0 / 60);
  ASSERT_TRUE(panel.Sotie());
  EXPECT_EQ(sorties, 1);
  EXPECT_FALSE(panel.Sotie()) << "the boss is out";
  // Ending the sortie empties the gauge, which then fills at 0.7 of its first speed.
  panel.SotieEnd();
  EXPECT_NEAR(framesToFill() / 60.0, first / 0.7, 2.0 / 60);
}

TEST(BossButtonTest, SpecialMovesAreRateOverFivePlusTwoPerSortie) {
  Stats s;
  s.hissatsuRate = 12;
  BossButton panel;
  int fired = 0;
  panel.Init(
      *Unit("boss", s), [](const core::CharactorPtr&) {}, [&] { ++fired; });
  EXPECT_FALSE(panel.Hissatsu()) << "not before the boss is out";
  for (int i = 0; i < 10000 && !panel.IsSotiePressable(); ++i) panel.ElapsedTimeSecond(0.1f);
  ASSERT_TRUE(panel.Sotie());
  // The loop ends when Hissatsu returns false, once the 12 / 5 + 2 = 4 moves are used up.
  while (panel.Hissatsu()) {
  }
  EXPECT_EQ(fired, 4);
  panel.SotieEnd();
  EXPECT_EQ(panel.HissatsuRemainCount(), 4) << "restored at every reset";
}

TEST(BossButtonTest, TheBossLosesThirtyLifeASecondWhileOut) {
  BossButton panel;
  panel.Init(
      *Unit("boss"), [](const core::CharactorPtr&) {}, [] {});
  for (int i = 0; i < 10000 && !panel.IsSotiePressable(); ++i) panel.ElapsedTimeSecond(0.1f);
  ASSERT_TRUE(panel.Sotie());
  const int32_t full = panel.Boss()->hitPoint;
  // 600 frames are 10 seconds, so 300 life. Each frame takes 0.5, which a whole-number life can't
  // hold: the fraction has to carry over, or the loss would come out as 0 or 600.
  for (int i = 0; i < 600; ++i) panel.ElapsedTimeSecond(1.0f / 60);
  EXPECT_NEAR(full - panel.Boss()->hitPoint, 300, 2);
  // The cast comes before the division, since two whole numbers would give 0 for any life below
  // full.
  EXPECT_NEAR(panel.HpMaterTarget(), static_cast<float>(panel.Boss()->hitPoint) / panel.Boss()->maxHitPoint, 1e-6);
}

}  // namespace
}  // namespace doodle::strategy
