/*
 * Pins the arithmetic of strikes, special moves and castle hits to exact numbers, and the limits
 * those numbers stay within. Unit turns a Stats record into a fighter, and the StrategyDamage
 * functions take the fighters directly, so no battle has to run. Extreme values are written onto a
 * record after Unit has built it. The last test turns to FighterCheck, which must refuse such
 * records and still accept the built-in samples.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/FighterCheck.h"
#include "strategy/StrategyDamage.h"
#include "strategy/StrategyFixtures.h"

namespace doodle::strategy {
namespace {

using DamageType = core::Const::DamageType;
using testing::Stats;
using testing::Unit;

TEST(StrategyDamageTest, HitChanceStaysBetweenTenAndNinety) {
  struct Case {
    int32_t hitRate, dodgeRate, chance;
  };
  // The chance is hit rate minus dodge rate, held between 10 and 90: 99 − 4 = 95 gives 90, 50 − 51
  // = −1 gives 10, and 87 − 50 = 37 passes unchanged.
  for (const Case& c : {Case{99, 4, 90}, Case{50, 50, 10}, Case{50, 51, 10}, Case{87, 50, 37}}) {
    Stats a, d;
    a.hitRate = c.hitRate;
    d.dodgeRate = c.dodgeRate;
    EXPECT_EQ(StrategyDamage::HitChance(*Unit("a", a), *Unit("d", d)), c.chance) << c.hitRate << " − " << c.dodgeRate;
  }
}

TEST(StrategyDamageTest, StrikesFollowTheExamples) {
  struct Case {
    int32_t attack, defence;
    float lead;
    engine::Rgba8 attacker, defender;
    int32_t damage;
    DamageType type;
  };
  using namespace testing;
  // The same 50 against 41 gives 180 plain and half of that, 90, from the weaker colour. At the
  // lowest base, 20 plain becomes 30 when strong, a factor of 1.5, and 10 when weak. White and
  // black are each strong against the other here, unlike for special moves.
  const Case cases[] = {
      {50, 41, 0, kRed, kRed, 180, DamageType::Invalid},
      {50, 41, 250, kRed, kRed, 315, DamageType::Invalid},
      // Red stands strong against green.
      {50, 41, 0, kGreen, kRed, 90, DamageType::Imaichi},
      // A base of 10 or less counts as 10.
      {10, 100, 0, kRed, kRed, 20, DamageType::Invalid},
      {10, 100, 0, kBlue, kRed, 30, DamageType::Batsugun},
      {10, 100, 0, kGreen, kRed, 10, DamageType::Imaichi},
      {60, 40, 0, kWhite, kBlack, 360, DamageType::Batsugun},
      {60, 40, 0, kBlack, kWhite, 360, DamageType::Batsugun},
  };
  for (const Case& c : cases) {
    Stats a, d;
    a.attack = c.attack;
    d.defence = c.defence;
    const core::CharactorPtr defender = Unit("d", d, c.defender);
    // The attacker's temporary pointer lives until the end of this statement, so its record
    // outlasts the call.
    const StrategyHit hit = StrategyDamage::Strike(*Unit("a", a, c.attacker), *defender, c.lead);
    EXPECT_EQ(hit.damage, c.damage) << c.attack << " vs " << c.defence << " lead " << c.lead;
    EXPECT_EQ(hit.type, c.type) << c.attack << " vs " << c.defence;
  }
}

TEST(StrategyDamageTest, SpecialMovesUseFullDefenceAndTheMovesElement) {
  Stats a, d;
  // 100 − 100 leaves 0, which the lowest base lifts to 10.
  a.hissatsuAttack = 100;
  d.defence = 100;
  const core::CharactorPtr redDefender = Unit("d", d, testing::kRed);
  // Hue 0 is a red move: plain against red.
  EXPECT_EQ(StrategyDamage::Hissatsu(*Unit("a", a, testing::kRed, 0.0f), *redDefender, 0).damage, 12)
      << "base 10 × 1.25, truncated";

  // The base is now 250 − 50 = 200, and 200 × 1.25 = 250 is the plain damage. The weakness to blue
  // multiplies that by 1.5 to 375. The attacker's picture stays red, so the type follows the
  // move's hue and not the picture.
  a.hissatsuAttack = 250;
  d.defence = 50;
  // Hue 0.6 is a blue move, which red is weak against; white and black never are.
  const StrategyHit weak = StrategyDamage::Hissatsu(*Unit("a", a, testing::kRed, 0.6f), *Unit("d", d), 0);
  EXPECT_EQ(weak.damage, 375);
  EXPECT_EQ(weak.type, DamageType::Batsugun);
  for (engine::Rgba8 colour : {testing::kWhite, testing::kBlack}) {
    const StrategyHit plain = StrategyDamage::Hissatsu(*Unit("a", a, testing::kRed, 0.6f), *Unit("d", d, colour), 0);
    EXPECT_EQ(plain.type, DamageType::Invalid);
    EXPECT_EQ(plain.damage, 250);
  }
}

TEST(StrategyDamageTest, CastlesTakeAttackTimesThreeOrTheMovesAttack) {
  Stats s;
  s.attack = 40;
  s.hissatsuAttack = 250;
  // No defender is passed, so no defence is taken off: 40 × 3 = 120.
  EXPECT_EQ(StrategyDamage::CastleStrike(*Unit("a", s)), 120);
  EXPECT_EQ(StrategyDamage::CastleHissatsu(*Unit("a", s)), 250);
}

TEST(StrategyDamageTest, RecordsFromOutsideNeitherWrapNorHeal) {
  // Hue 0 keeps the special move plain against the default red defender, so no type factor enters
  // the figures below.
  const core::CharactorPtr huge = Unit("huge", {}, testing::kRed, 0.0f);
  huge->attackPoint = std::numeric_limits<int32_t>::max();
  huge->hissatsuAttackPoint = std::numeric_limits<int32_t>::max();
  const core::CharactorPtr defender = Unit("d");
  // Taking the lowest int32_t from the highest would overflow in 32 bits, so the base needs wider
  // arithmetic or a clamp first.
  defender->diffencePoint = std::numeric_limits<int32_t>::min();
  // 9999 × 2 = 19998 for the strike, and 9999 × 1.25 = 12498.75, cut to 12498, for the special
  // move.
  EXPECT_EQ(StrategyDamage::Strike(*huge, *defender, 0).damage, 19998) << "the base stops at 9999";
  EXPECT_EQ(StrategyDamage::Hissatsu(*huge, *defender, 0).damage, 12498);
  // The castle figure has no stop at 9999: three times the maximum is held at the maximum.
  EXPECT_EQ(StrategyDamage::CastleStrike(*huge), std::numeric_limits<int32_t>::max());

  // Negative damage taken from a castle would add life, so both castle figures end at 0.
  const core::CharactorPtr negative = Unit("n");
  negative->attackPoint = -1000;
  negative->hissatsuAttackPoint = -1000;
  EXPECT_EQ(StrategyDamage::CastleStrike(*negative), 0);
  EXPECT_EQ(StrategyDamage::CastleHissatsu(*negative), 0);
}

TEST(StrategyDamageTest, TheFighterCheckRefusesStatisticsGenerationNeverDraws) {
  struct Case {
    const char* field;
    void (*spoil)(core::Charactor&);
  };
  // Each row spoils one field of a valid record. The lambdas convert to the plain function pointer
  // in Case, so a new row can't capture anything.
  const Case cases[] = {
      {"maxHitPoint", [](core::Charactor& c) { c.maxHitPoint = 0; }},
      {"attackPoint", [](core::Charactor& c) { c.attackPoint = std::numeric_limits<int32_t>::max(); }},
      {"hissatsuAttackPoint", [](core::Charactor& c) { c.hissatsuAttackPoint = 301; }},
      {"diffencePoint", [](core::Charactor& c) { c.diffencePoint = -5; }},
      {"maxSpeedPoint", [](core::Charactor& c) { c.maxSpeedPoint = 0; }},
      {"hissatsuHatsudoRate", [](core::Charactor& c) { c.hissatsuHatsudoRate = 4; }},
      {"hitRate", [](core::Charactor& c) { c.hitRate = 100; }},
      {"dodgeRate", [](core::Charactor& c) { c.dodgeRate = 0; }},
  };
  // The unspoiled unit must pass first, so that each refusal below comes from the spoiled field
  // alone.
  EXPECT_TRUE(core::FighterCheck::CheckStrategy(*Unit("fine")));
  for (const Case& c : cases) {
    const core::CharactorPtr record = Unit("bad");
    c.spoil(*record);
    const Status s = core::FighterCheck::CheckStrategy(*record);
    ASSERT_FALSE(s) << c.field;
    EXPECT_NE(s.message().find(c.field), std::string::npos) << s.message();
  }
  // A tighter range in the check must still let all the samples through.
  for (const core::CharactorPtr& sample : core::Const::GetSampleCharas())
    EXPECT_TRUE(core::FighterCheck::CheckStrategy(*std::make_shared<core::Charactor>(*sample))) << sample->name;
}

}  // namespace
}  // namespace doodle::strategy
