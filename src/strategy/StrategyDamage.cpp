/*
 * Turns two fighters' figures into a hit chance and the damage of a landed hit. A hit on a unit
 * takes the same path whether it is a strike or a special move: a raw sum, a clamp to the base
 * range, a factor from the morale lead, then the element. Castle hits skip all of that and depend
 * on the attacker alone. Each function works only from its arguments.
 */
#include "strategy/StrategyDamage.h"

#include <algorithm>
#include <limits>

namespace doodle::strategy {

namespace {

using core::Charactor;
using DamageType = core::Const::DamageType;

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Base(int64_t raw) {
  const int64_t capped = std::min<int64_t>(raw, StrategyDamage::kMaxBase);
  return static_cast<int32_t>(capped <= StrategyDamage::kMinBase ? StrategyDamage::kMinBase : capped);
}

// Truncates towards zero like the rest of the damage; the base is at most 9999, so the product
// of a 32-bit float fits well within 32 bits for any sane lead, and saturates otherwise.
int32_t Scaled(int32_t base, float factor) {
  const float product = static_cast<float>(base) * factor;
  // Written as a negated less-than so that NaN also takes this exit; casting NaN or anything from
  // 2^31 up to int32_t would be undefined.
  if (!(product < 2147483520.0f)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(product);
}

StrategyHit WithElement(int32_t damage, Charactor::Compatibility c, bool weakOnly) {
  // With weakOnly set, StrongAndWeak matches neither case and leaves the damage unchanged.
  const bool weak = c == Charactor::Compatibility::Weak || (!weakOnly && c == Charactor::Compatibility::StrongAndWeak);
  if (weak) return {static_cast<int32_t>(static_cast<float>(damage) * 1.5f), DamageType::Batsugun};
  if (c == Charactor::Compatibility::Strong)
    return {static_cast<int32_t>(static_cast<float>(damage) * 0.5f), DamageType::Imaichi};
  return {damage, DamageType::Invalid};
}

}  // namespace

int32_t StrategyDamage::HitChance(const Charactor& attacker, const Charactor& defender) {
  const int64_t chance = static_cast<int64_t>(attacker.hitRate) - defender.dodgeRate;
  return static_cast<int32_t>(std::clamp<int64_t>(chance, kMinHitChance, kMaxHitChance));
}

float StrategyDamage::Lead(const Charactor& attacker, const Charactor& defender) {
  const float lead = attacker.GetShiki() - defender.GetShiki();
  return lead > 0 ? lead : 0.0f;
}

StrategyHit StrategyDamage::Strike(const Charactor& attacker, Charactor& defender, float lead) {
  // The halving is an integer division before the tripling: attack 100 against defence 31 gives
  // (100 - 15) * 3 = 255. With a lead of 100 or less the factor is 2, so 510, and 765 if the
  // defender is weak to the attacker.
  const int64_t raw = (static_cast<int64_t>(attacker.attackPoint) - defender.diffencePoint / 2) * 3;
  const int32_t damage = Scaled(Base(raw), std::max(lead / 100.0f, 1.0f) + 1.0f);
  return WithElement(damage, defender.GetCompatibility(attacker), false);
}

StrategyHit StrategyDamage::Hissatsu(const Charactor& attacker, Charactor& defender, float lead) {
  const int64_t raw = static_cast<int64_t>(attacker.hissatsuAttackPoint) - defender.diffencePoint;
  // Leads up to 25 all give 1.25; a lead of 80 gives 1.8.
  const int32_t damage = Scaled(Base(raw), std::max(lead / 100.0f, 0.25f) + 1.0f);
  // Only Weak doubles up here: a move's element is never White or Black.
  return WithElement(damage, defender.GetCompatibility(attacker.GetHissatsuZokusei()), true);
}

int32_t StrategyDamage::CastleStrike(const Charactor& attacker) {
  return std::max(Saturate(static_cast<int64_t>(attacker.attackPoint) * 3), 0);
}

int32_t StrategyDamage::CastleHissatsu(const Charactor& attacker) { return std::max(attacker.hissatsuAttackPoint, 0); }

}  // namespace doodle::strategy
