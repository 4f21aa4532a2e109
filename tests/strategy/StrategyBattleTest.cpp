/*
 * Tests the battle rules without a scene, ticking the battle by hand against a presenter that only
 * records what would be shown. Make seeds the generator, builds the battle and starts it;
 * RunSeconds and Tick then advance it in fixed frames of 1/60 s. Place puts single units on the
 * field, so that combat, contact, projectile and death rules can be provoked one at a time. The
 * last tests let two CPU sides play, and compare state hashes to show that a battle depends on its
 * seed and not on how time is fed in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "strategy/StrategyBattle.h"
#include "strategy/StrategyFixtures.h"
#include "strategy/StrategySamples.h"

namespace doodle::strategy {
namespace {

using testing::Stats;
using testing::Teams;
using testing::Unit;

class StrategyBattleTest : public ::testing::Test {
 protected:
  // Seeding comes before construction so that nothing drawn while building or starting escapes it.
  // A second call in the same test destroys the earlier battle and every reference into it, while
  // the presenter stays the same object.
  StrategyBattle& Make(StrategyBattleDef def, int32_t seed = 5) {
    engine::Random::Global().InitState(seed);
    battle_ = std::make_unique<StrategyBattle>(std::move(def), presenter_);
    battle_->Start();
    return *battle_;
  }
  void RunSeconds(float seconds) {
    // Rounding keeps a time such as 0.1 s at exactly 6 frames, where truncation could lose one to
    // float error.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) battle_->Tick();
  }
  // A unit placed by hand, away from everything unless told otherwise.
  CharaForStrategy& Place(Side side, engine::Vec2 at, core::CharactorPtr record, int* deaths = nullptr) {
    // A spawned unit is not complete until Init gives it a record, a death callback and a
    // direction, 1 for left and -1 for right. The battle owns the unit, so the returned reference
    // ends with it. Deaths are counted only if a counter was passed.
    CharaForStrategy& unit = battle_->SpawnUnit(side, false, at);
    unit.Init(
        std::move(record), [deaths](CharaForStrategy&) { deaths && ++*deaths; }, side == Side::Left ? 1.0f : -1.0f,
        [] { return 1; });
    return unit;
  }

  // Declared before battle_ so that it is destroyed after it, since the battle is built on a
  // reference to this presenter.
  HeadlessStrategyPresenter presenter_;
  std::unique_ptr<StrategyBattle> battle_;
};

TEST_F(StrategyBattleTest, CheckDefNamesWhatIsWrong) {
  struct Case {
    const char* expected;
    void (*spoil)(StrategyBattleDef&);
  };
  const Case cases[] = {
      {"left team has 0 members", [](StrategyBattleDef& d) { d.charactorsLeft.clear(); }},
      {"right team has 6 members", [](StrategyBattleDef& d) { d.charactorsRight.resize(6, d.charactorsRight[0]); }},
      {"right side has no boss", [](StrategyBattleDef& d) { d.bossRight = nullptr; }},
      {"maxSpeedPoint is 0", [](StrategyBattleDef& d) { d.charactorsLeft[1]->maxSpeedPoint = 0; }},
      {"castle lives are 0 and 8000", [](StrategyBattleDef& d) { d.castleLifeLeft = 0; }},
      {"time limit is 0", [](StrategyBattleDef& d) { d.timeLimit = 0; }},
  };
  // The untouched teams must pass first, so that each failure below can only come from what was
  // spoiled.
  EXPECT_TRUE(StrategyBattle::CheckDef(Teams()));
  for (const Case& c : cases) {
    // Each case needs fresh teams: one of the spoilers writes through a shared pointer into a
    // character record, which would carry over into later cases.
    StrategyBattleDef def = Teams();
    c.spoil(def);
    const Status s = StrategyBattle::CheckDef(def);
    ASSERT_FALSE(s) << c.expected;
    EXPECT_NE(s.message().find(c.expected), std::string::npos) << s.message();
    EXPECT_THROW(StrategyBattle(def, presenter_), std::invalid_argument);
  }
}

TEST_F(StrategyBattleTest, TheTimerTurnsRedAtThirtySeconds) {
  struct Case {
    float remain;
    const char* normal;
    const char* red;
  };
  // The colour depends on the unrounded time: 30.4 and 30.0 both read "30", but only the second is
  // red. Exactly one of the two texts is filled at a time.
  for (const Case& c : {Case{240, "240", ""}, Case{30.4f, "30", ""}, Case{30.0f, "", "30"}, Case{0.4f, "", "0"}}) {
    StrategyTimer timer;
    timer.Init(240);
    timer.ElapsedTimeSecond(240 - c.remain);
    EXPECT_EQ(timer.RemainTimeSecondText(), c.normal) << c.remain;
    EXPECT_EQ(timer.RemainTimeSecondTextRed(), c.red) << c.remain;
  }
}

TEST_F(StrategyBattleTest, TimeUpsHeatBothSidesAndSpeedTheMusicUntilACastleFalls) {
  Make(Teams());
  // The frame of each time-up, within a frame or two of float rounding.
  auto untilHeatUp = [&](int32_t count) {
    while (battle_->HeatUps() < count && battle_->Frames() < 60 * 60 * 60) battle_->Tick();
    return battle_->Frames();
  };
  EXPECT_NEAR(untilHeatUp(1), 240 * 60, 2);
  EXPECT_EQ(battle_->Left().HeatUpRate(), 2);
  EXPECT_EQ(battle_->Right().HeatUpRate(), 2);
  EXPECT_EQ(battle_->Timer().GetRemainTimeSecondInt(), 60);
  EXPECT_FLOAT_EQ(presenter_.musicPitch, 1.2f);
  EXPECT_EQ(presenter_.countDownsShown, StrategyBattle::kCountDowns);
  // After the first 240 s each further time-up comes 60 s later. Every one adds 1 to the heat-up
  // rate and multiplies the pitch by 1.2, so the second gives 3 and 1.44.
  EXPECT_NEAR(untilHeatUp(2), 300 * 60, 4);
  EXPECT_EQ(battle_->Left().HeatUpRate(), 3);
  EXPECT_FLOAT_EQ(presenter_.musicPitch, 1.44f);
  // 240 s plus eleven more periods of 60 s make 900 s. The tolerance grows by two frames per
  // time-up because the rounding adds up.
  EXPECT_NEAR(untilHeatUp(12), 900 * 60, 24);
  EXPECT_FALSE(battle_->IsBattleEnd()) << "time alone never ends a battle";
}

TEST_F(StrategyBattleTest, TheWinnerHasTheMoreLifeAndEqualLivesGoLeft) {
  struct Case {
    int32_t leftDamage, rightDamage;
    Winner winner;
    int32_t yourRemainLife;
  };
  // Castles start at 8000. yourRemainLife follows the right castle, whoever wins: 3000 in the
  // first case, and 0 in the last although the left still has 6000. Damage of 9000 stops at 0 and
  // does not go negative.
  for (const Case& c : {Case{8000, 5000, Winner::winnerRight, 3000}, Case{8000, 8000, Winner::winnerLeft, 0},
                        Case{2000, 9000, Winner::winnerLeft, 0}}) {
    Make(Teams());
    RunSeconds(1);
    // Both castles are damaged before a single Tick, so the end is judged with both losses in
    // place. A tick in between would end the battle early and make the tie impossible.
    battle_->Left().DeleteLife(c.leftDamage);
    battle_->Right().DeleteLife(c.rightDamage);
    battle_->Tick();
    ASSERT_TRUE(battle_->IsBattleEnd());
    const StrategyBattleResult& r = *battle_->Result();
    EXPECT_EQ(r.winner, c.winner) << c.leftDamage << " / " << c.rightDamage;
    EXPECT_EQ(r.yourRemainLife, c.yourRemainLife);
  }
}

TEST_F(StrategyBattleTest, AfterTheEndNothingMovesAndTheResultIsDueFourSecondsLater) {
  StrategyBattleDef def = Teams();
  def.cpuLeft = def.cpuRight = true;
  Make(std::move(def));
  RunSeconds(40);
  ASSERT_FALSE(battle_->Units().empty());
  battle_->Right().DeleteLife(8000);
  battle_->Tick();
  ASSERT_TRUE(battle_->IsBattleEnd());
  EXPECT_TRUE(presenter_.endShown);
  EXPECT_FALSE(presenter_.musicPlaying);
  const uint64_t atEnd = battle_->StateHash();
  const int32_t leftLife = battle_->Left().GetLife();
  // 3.9 s is 234 frames and the 0.1 s after it 6 more, which puts the result due on frame 240
  // after the end and not before.
  RunSeconds(3.9f);
  EXPECT_FALSE(battle_->IsResultDue());
  RunSeconds(0.1f);
  EXPECT_TRUE(battle_->IsResultDue());
  EXPECT_EQ(battle_->StateHash(), atEnd) << "units, resources, CPU and physics froze";
  EXPECT_EQ(battle_->Result()->lives[0], leftLife);
  EXPECT_FALSE(battle_->Left().Press(StrategyButton::LevelUp));
}

TEST_F(StrategyBattleTest, ADeadUnitThatDodgesStillReportsItsDeath) {
  Make(Teams());
  int deaths = 0;
  Stats frail;
  frail.hitPoint = 100;
  frail.dodgeRate = 50;
  CharaForStrategy& unit = Place(Side::Left, {0, 0.4f}, Unit("frail", frail), &deaths);
  // The unit is destroyed during this test, so its serial is copied now for the lookup at the end.
  const uint64_t serial = unit.Id().serial;
  Stats killer;
  killer.hissatsuAttack = 300;
  unit.AttackedHissatsu(Unit("killer", killer));
  ASSERT_TRUE(unit.IsDead());
  Stats clumsy;
  clumsy.hitRate = 50;
  const core::CharactorPtr attacker = Unit("clumsy", clumsy);
  // A 10 % chance each: misses all but certainly among them.
  for (int i = 0; i < 6; ++i) unit.Attacked(attacker);
  // Dodging queues a reaction on a living unit. Here it must neither replace the death step nor
  // add to it, or the death callback would be lost.
  EXPECT_EQ(unit.QueuedSteps(), 1u) << "the death step stays queued";
  RunSeconds(2);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(battle_->FindUnit(serial), nullptr);
}

TEST_F(StrategyBattleTest, AStepLeftByAnInterruptedClipStillRuns) {
  Make(Teams());
  Stats sturdy;
  sturdy.dodgeRate = 1;
  CharaForStrategy& unit = Place(Side::Left, {0, 0.4f}, Unit("sturdy", sturdy));
  bool moved = false;
  unit.move([&] { moved = true; });
  Stats sharp;
  sharp.hitRate = 99;
  // Only a strike that lands shows damage, so a change in this counter ends the loop below.
  const int64_t shownBefore = presenter_.damageShown;
  // Struck until a strike lands (90 %): the reaction's step queues behind the move's.
  while (presenter_.damageShown == shownBefore) unit.Attacked(Unit("sharp", sharp));
  ASSERT_TRUE(unit.IsActioning());
  // One step from the move and one from the reaction. The strike interrupts the move's clip, and
  // both steps must still run for the unit to become free again.
  ASSERT_EQ(unit.QueuedSteps(), 2u);
  RunSeconds(1);
  EXPECT_TRUE(moved);
  EXPECT_FALSE(unit.IsActioning()) << "the unit acts again";
  EXPECT_EQ(unit.QueuedSteps(), 0u);
}

TEST_F(StrategyBattleTest, AnEnemyLeavingFallsBackToAnotherStillTouching) {
  Make(Teams());
  // The units stand 4 apart and no frame is run, so the only contacts are the ones reported by
  // hand below.
  CharaForStrategy& unit = Place(Side::Left, {-4, 0.4f}, Unit("u"));
  CharaForStrategy& a = Place(Side::Right, {0, 0.4f}, Unit("a"));
  CharaForStrategy& b = Place(Side::Right, {4, 0.4f}, Unit("b"));
  unit.ContactEnemy(a.Id());
  unit.ContactEnemy(b.Id());
  unit.DistantEnemy(b.Id());
  EXPECT_EQ(unit.EnemyInContact(), a.Id());
  unit.ContactEnemy(b.Id());
  // Destroying an enemy sends no DistantEnemy call from the test, so the unit has to drop it
  // without being told and fall back to the one still touching.
  battle_->DestroyUnit(b);
  EXPECT_EQ(unit.EnemyInContact(), a.Id()) << "a destroyed enemy is never struck";
  unit.DistantEnemy(a.Id());
  EXPECT_FALSE(unit.IsEnemyInContact());
}

TEST_F(StrategyBattleTest, UnitsTouchingOnTheLaneSeeOnlyTheOtherSide) {
  Make(Teams());
  CharaForStrategy& left = Place(Side::Left, {0, 0.4f}, Unit("l"));
  CharaForStrategy& friendBehind = Place(Side::Left, {-0.8f, 0.4f}, Unit("f"));
  CharaForStrategy& right = Place(Side::Right, {0.8f, 0.4f}, Unit("r"));
  // Contacts come out of the physics step, so one frame has to pass. The friend is as close to the
  // left unit as the enemy is, at 0.8, yet 1.6 away from the enemy.
  battle_->Tick();
  EXPECT_EQ(left.EnemyInContact(), right.Id());
  EXPECT_EQ(right.EnemyInContact(), left.Id());
  EXPECT_FALSE(friendBehind.IsEnemyInContact());
}

TEST_F(StrategyBattleTest, AProjectilePassesItsOwnSideAndHitsTheOtherCastleOnce) {
  Make(Teams());
  Stats shooter;
  shooter.hissatsuAttack = 250;
  CharaForStrategy& unit = Place(Side::Left, {0, 0.4f}, Unit("s", shooter));
  Place(Side::Left, {2, 0.4f}, Unit("in the way"));
  unit.ActiveHissatsu();
  EXPECT_EQ(battle_->Shots().size(), 1u);
  EXPECT_EQ(presenter_.bubblesShown, 1);
  // Three seconds are enough for the shot to pass the friend 2 units ahead, reach the castle and
  // disappear. A loss of exactly 250 shows that it struck once.
  RunSeconds(3);
  EXPECT_TRUE(battle_->Shots().empty());
  EXPECT_EQ(battle_->Right().GetLife(), 8000 - 250);
  EXPECT_EQ(battle_->Left().GetLife(), 8000);
}

TEST_F(StrategyBattleTest, AHandlerOutlivingItsUnitDoesNothing) {
  Make(Teams());
  CharaForStrategy& unit = Place(Side::Left, {0, 0.4f}, Unit("gone"));
  // The handler is a copy that stays usable after its unit is destroyed, so it has to find out for
  // itself that the unit is gone.
  const Damageable kept = unit.GetDamageable();
  battle_->DestroyUnit(unit);
  battle_->Tick();
  kept.Attacked(Unit("late"));
  kept.AttackedHissatsu(Unit("late"));
  EXPECT_EQ(presenter_.damageShown, 0);
}

TEST_F(StrategyBattleTest, ABlownAwayUnitStopsUprightAtTheWallBehindTheCamera) {
  Make(Teams());
  CharaForStrategy& unit = Place(Side::Left, {0, 0.4f}, Unit("flying"));
  unit.Dead();
  // After 0.2 s the unit is still in flight, moving in depth and spinning. By 0.7 s it has reached
  // the wall, which fixes its depth and sets its spin back to 0.
  RunSeconds(0.2f);
  EXPECT_GT(unit.Depth(), 0);
  EXPECT_NE(unit.Spin(), 0);
  RunSeconds(0.5f);
  EXPECT_TRUE(unit.HitTheWall());
  EXPECT_EQ(unit.Depth(), field::kWallDepth);
  EXPECT_EQ(unit.Spin(), 0);
  const float y = battle_->World().Position(unit.Body()).y;
  RunSeconds(0.2f);
  EXPECT_LT(battle_->World().Position(unit.Body()).y, y) << "sinking";
  // The speed limit tells sinking from falling: downward speed has to stay below 2.5 units per
  // second.
  EXPECT_GT(battle_->World().Velocity(unit.Body()).y, -2.5f) << "slowly";
}

StrategyBattleDef CpuBattle(int32_t wins = 0) {
  StrategyBattleDef def;
  StrategySamples::FillMissingSides(def);
  def.cpuLeft = def.cpuRight = true;
  def.cpuConsecutiveWins = wins;
  return def;
}

TEST_F(StrategyBattleTest, ACpuBattleIsTheSameFrameForFrameAndPinnedByItsHash) {
  Make(CpuBattle(), 11);
  for (int i = 0; i < 3000; ++i) battle_->Tick();
  const uint64_t hash = battle_->StateHash();
  // A changed hash means a changed rule: say which in the commit.
  EXPECT_EQ(hash, 13305055576948688282u);

  // The same battle fed by uneven frames of 1/30 and 1/144 s.
  Make(CpuBattle(), 11);
  // Four steps add up to about 0.064 s, or 3.8 frames. Advance must carry the remainder over
  // between calls, since 1/144 s is less than one frame and 1/30 s is two.
  const float steps[] = {1.0f / 30, 1.0f / 144, 1.0f / 144, 1.0f / 60};
  for (size_t i = 0; battle_->Frames() < 3000; ++i) {
    battle_->Advance(steps[i % 4]);
    // A single call can run two frames and jump from 2999 to 3001. The hash would then belong to a
    // different frame and the comparison would mean nothing.
    if (battle_->Frames() > 3000) FAIL() << "overshot";
  }
  EXPECT_EQ(battle_->StateHash(), hash);
}

TEST_F(StrategyBattleTest, ACpuBattleEndsWithNeitherSideOverspending) {
  for (int32_t wins : {0, 18}) {
    Make(CpuBattle(wins), 2);
    // The limit is 72000 frames, 20 minutes of battle. Resources are checked after every tick,
    // because a brief dip below zero could be made up again before the end.
    while (!battle_->IsBattleEnd() && battle_->Frames() < 60 * 60 * 20) {
      battle_->Tick();
      ASSERT_GE(battle_->Left().ResourcePoint(), 0);
      ASSERT_GE(battle_->Right().ResourcePoint(), 0);
    }
    ASSERT_TRUE(battle_->IsBattleEnd()) << wins;
    const StrategyBattleResult& r = *battle_->Result();
    EXPECT_TRUE(r.lives[0] == 0 || r.lives[1] == 0);
    EXPECT_GT(r.summoned[0] + r.summoned[1], 2);
  }
}

}  // namespace
}  // namespace doodle::strategy
