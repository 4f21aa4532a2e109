/*
 * Checks the damage and hit formulas of TheSameBattle by direct calls, then runs whole fights
 * against a presenter that records what it is told. The presenter runs each continuation before it
 * returns, so a fight is over when Begin returns and the tests can look at the result on the next
 * line. Fights use two seeded generators, which makes them repeatable. The battle changes the
 * records it is given, so tests build new ones for each fight.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "samepicture/SamePictureFixtures.h"
#include "samepicture/TheSameBattle.h"

namespace doodle::samepicture {
namespace {

using testing::Chara;
using testing::Stats;

// Counts what the battle asks to show, and runs every continuation at once.
class CountingPresenter final : public TheSameBattlePresenter {
 public:
  void PlayAttack(size_t attacker, size_t, bool, core::Continuation onStrike) override {
    // Zero when attack number n comes in round 4n: in round 8 with two attacks counted, 8 - 4 * 2
    // = 0. Tests that leave battle null skip this record.
    if (battle) attackRounds.push_back(battle->RoundCount() - 4 * battle->AttackCount());
    attackers.push_back(attacker);
    onStrike();
  }
  void PlayDamage(size_t, size_t, int32_t damage, bool, core::Continuation onEnd) override {
    damages.push_back(damage);
    onEnd();
  }
  void OnAreaLost(int area) override { lost.push_back(area); }
  void OnBattleEnd(int winner) override { winners.push_back(winner); }
  const TheSameBattle* battle = nullptr;
  std::vector<int32_t> attackRounds;
  std::vector<size_t> attackers;
  std::vector<int32_t> damages;
  std::vector<int> lost;
  std::vector<int> winners;
};

TEST(TheSameBattleTest, DamageFormulaTruncatesThenKeepsTheMinimum) {
  struct Case {
    float r1, r2;
    int32_t attack, defence, expected;
  };
  // The expected values fit attack * 2 * r1 - defence * 0.7 * r2 with a floor of 10. The third row
  // is 300 - 35 = 265, and the second is 100 - 140 = -40, raised to 10. The last row comes to
  // 6000000000, which does not fit in int32_t and is held at its largest value.
  for (const Case& c : std::vector<Case>{{1, 1, 50, 100, 30},
                                         {1, 1, 50, 200, 10},
                                         {1.5f, 0.5f, 100, 100, 265},
                                         {0.5f, 1.5f, 0, 0, 10},
                                         {1.5f, 0.5f, 2000000000, 0, 2147483647}})
    EXPECT_EQ(TheSameBattle::NormalDamage(c.r1, c.r2, c.attack, c.defence), c.expected)
        << c.attack << " against " << c.defence;
  EXPECT_EQ(TheSameBattle::HissatsuDamage(1.5f, 300), 900);
  // 3 * 2 * 0.5 is 3, so the minimum of 10 applies to this damage too.
  EXPECT_EQ(TheSameBattle::HissatsuDamage(0.5f, 3), 10);
}

TEST(TheSameBattleTest, HitTestHasASeventyPercentGate) {
  auto attacker = Chara("a", Stats{.hitRate = 99});
  auto target = Chara("t", Stats{.dodgeRate = 0});
  // These are the edges that still land: 0.7 itself passes the gate, 98 is below the hit rate of
  // 99, and a dodge roll of 0 is not below a dodge rate of 0.
  EXPECT_TRUE(TheSameBattle::Lands(0.7f, 98, 0, *attacker, *target));
  // The other two rolls are the best possible here, so the gate alone makes this miss.
  EXPECT_FALSE(TheSameBattle::Lands(0.71f, 0, 99, *attacker, *target));
  EXPECT_FALSE(TheSameBattle::Lands(0.1f, 99, 99, *attacker, *target));
  target->dodgeRate = 30;
  // The dodge roll of 29 is below 30, so the target dodges although the attacker's own rolls
  // succeed.
  EXPECT_FALSE(TheSameBattle::Lands(0.1f, 0, 29, *attacker, *target));

  engine::Random random(4);
  target->dodgeRate = 0;
  int landed = 0;
  constexpr int kTries = 20000;
  for (int i = 0; i < kTries; ++i) {
    const float v = random.Value();
    const int32_t a = random.Range(0, 100);
    const int32_t b = random.Range(0, 100);
    landed += TheSameBattle::Lands(v, a, b, *attacker, *target) ? 1 : 0;
  }
  // With no dodging the share is 0.7 * 0.99 = 0.693. Over 20000 tries the standard deviation is
  // about 0.003, so the tolerance of 0.015 leaves room for chance but not for a gate of 0.75.
  EXPECT_NEAR(static_cast<double>(landed) / kTries, 0.7 * 0.99, 0.015);
}

TEST(TheSameBattleTest, AFighterAtSpeed25FirstAttacksInTheFourthRound) {
  CountingPresenter presenter;
  engine::Random random(1), shuffle(2);
  TheSameBattle::Areas areas;
  areas[0] = {Chara("slow", Stats{.speedPoint = 25, .hitRate = 100})};
  // The target has no speed, so it does not strike back, and two billion hit points let it outlast
  // an attacker whose attack grows each round.
  areas[1] = {Chara("wall", Stats{.hitPoint = 2000000000, .speedPoint = 0, .dodgeRate = 0})};
  TheSameBattle battle(areas, presenter, {&random, &shuffle});
  // Set after construction because the battle needs the presenter first, and before Begin because
  // the whole fight runs inside that call.
  presenter.battle = &battle;
  battle.Begin();
  // The n-th attack comes in round 4n: each landed one says how far off it was.
  ASSERT_FALSE(presenter.attackRounds.empty());
  for (int32_t offset : presenter.attackRounds) EXPECT_EQ(offset, 0);
  // Missed attacks are counted as well: the gate turns some of them away, yet the total is one for
  // every four rounds.
  EXPECT_EQ(battle.AttackCount(), TheSameBattle::kMaxBattleRounds / 4);
}

TEST(TheSameBattleTest, BattlesNoFighterCanFinishEndAtTheBound) {
  struct Case {
    const char* what;
    Stats a, b;
  };
  // Each row pairs a limit with a value beyond it, such as speed 0 with -5, so values out of range
  // must act like the limit.
  const std::vector<Case> cases{
      {"nobody has speed", Stats{.speedPoint = 0}, Stats{.speedPoint = -5}},
      {"every attack misses", Stats{.hitRate = 0}, Stats{.hitRate = -3}},
      {"everybody dodges", Stats{.dodgeRate = 100}, Stats{.dodgeRate = 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingPresenter presenter;
    engine::Random random(9), shuffle(10);
    TheSameBattle::Areas areas;
    areas[0] = {Chara("a", c.a)};
    areas[2] = {Chara("b", c.b), Chara("b2", c.b)};
    // The maximum stays 500, so this area holds 501 of 1000 hit points against 500 of 500 in area
    // 0. The sum would favour this area; the share makes area 0 the winner.
    areas[2][1]->hitPoint = 1;  // area 3 keeps the smaller share
    TheSameBattle battle(areas, presenter, {&random, &shuffle});
    battle.Begin();
    EXPECT_TRUE(battle.IsBattleEnd());
    EXPECT_TRUE(battle.EndedByBound());
    EXPECT_EQ(battle.RoundCount(), TheSameBattle::kMaxBattleRounds);
    EXPECT_EQ(battle.Winner(), 0);
    EXPECT_EQ(presenter.winners, std::vector<int>{0});
    // Losing at the bound puts an area out although its fighters still have hit points.
    EXPECT_FALSE(battle.IsArrive(2));
  }
}

TEST(TheSameBattleTest, OneAreaWithFightersWinsAtOnceAndTheEmptyOnesAreOut) {
  CountingPresenter presenter;
  TheSameBattle::Areas areas;
  areas[1] = {Chara("only")};
  // No generators are passed, which works here because the fight ends before its first round.
  TheSameBattle battle(areas, presenter, {});
  // Start already reports the empty areas as lost, before Begin is called.
  battle.Start();
  EXPECT_EQ(presenter.lost, (std::vector<int>{0, 2, 3}));
  battle.Begin();
  EXPECT_TRUE(battle.IsBattleEnd());
  EXPECT_EQ(battle.Winner(), 1);
  EXPECT_EQ(battle.RoundCount(), 0);
  EXPECT_EQ(battle.AttackCount(), 0);
}

TEST(TheSameBattleTest, AFightEndsWithOneAreaLeftAndTheSameSeedRepeatsIt) {
  // Generators and records are created inside the lambda, so the second run does not inherit hit
  // points or growth from the first.
  auto run = [](int32_t seed) {
    CountingPresenter presenter;
    engine::Random random(seed), shuffle(seed + 1);
    TheSameBattle::Areas areas;
    // Area n gets n + 1 fighters, with speeds 30, 45, 60 and 75 by area.
    for (int area = 0; area < 4; ++area)
      for (int i = 0; i <= area; ++i)
        areas[static_cast<size_t>(area)].push_back(
            Chara(std::to_string(area) + "-" + std::to_string(i),
                  Stats{.hitPoint = 300 + 40 * i, .speedPoint = 30 + 15 * area, .hissatsuHatsudoRate = 20}));
    TheSameBattle battle(areas, presenter, {&random, &shuffle});
    battle.Begin();
    EXPECT_TRUE(battle.IsBattleEnd());
    EXPECT_FALSE(battle.EndedByBound());
    int living = 0;
    for (int area = 0; area < 4; ++area) living += battle.IsArrive(area) ? 1 : 0;
    EXPECT_EQ(living, 1);
    EXPECT_TRUE(battle.IsArrive(battle.Winner()));
    EXPECT_EQ(presenter.lost.size(), 3u);
    for (int32_t damage : presenter.damages) EXPECT_GE(damage, 10);
    // The full damage list is part of the comparison, so two runs that reach the same winner by
    // different blows count as different.
    return std::make_tuple(battle.Winner(), battle.RoundCount(), battle.AttackCount(), presenter.damages);
  };
  EXPECT_EQ(run(42), run(42));
}

// A character won twice fights twice on one record: both fighters grow it each round and
// share its hit points.
TEST(TheSameBattleTest, TwoFightersOfOneRecordShareItsGrowthAndHitPoints) {
  CountingPresenter presenter;
  auto twice = Chara("twice", Stats{.attackPoint = 60, .speedPoint = 0});
  TheSameBattle::Areas areas;
  areas[0] = {twice, twice};
  areas[1] = {Chara("other", Stats{.speedPoint = 0})};
  engine::Random random(1), shuffle(1);
  TheSameBattle battle(areas, presenter, {&random, &shuffle});
  battle.Begin();
  EXPECT_EQ(battle.RoundCount(), TheSameBattle::kMaxBattleRounds);
  // Each fighter adds 10 a round to its record. Two on one record add 20, so attack goes from 60
  // to 80 after one round.
  EXPECT_EQ(twice->attackPoint, 60 + 2 * 10 * TheSameBattle::kMaxBattleRounds);
}

}  // namespace
}  // namespace doodle::samepicture
