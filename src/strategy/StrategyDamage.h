#pragma once

#include <cstdint>

#include "core/Charactor.h"
#include "core/Const.h"

namespace doodle::strategy {

struct StrategyHit {
  int32_t damage = 0;
  core::Const::DamageType type = core::Const::DamageType::Invalid;
};

// The damage of one hit that lands. Sums run in 64 bits and saturate, so a record from outside
// can never wrap a damage into a negative one.
class StrategyDamage {
 public:
  static constexpr int32_t kMaxBase = 9999;
  static constexpr int32_t kMinBase = 10;
  static constexpr int32_t kMaxHitChance = 90;
  static constexpr int32_t kMinHitChance = 10;

  // Percent; a draw in [0, 100) below it hits.
  static int32_t HitChance(const core::Charactor& attacker, const core::Charactor& defender);
  // lead: the attacker side's morale minus the defender side's, below 0 counting as 0.
  static StrategyHit Strike(const core::Charactor& attacker, core::Charactor& defender, float lead);
  static StrategyHit Hissatsu(const core::Charactor& attacker, core::Charactor& defender, float lead);
  static int32_t CastleStrike(const core::Charactor& attacker);
  static int32_t CastleHissatsu(const core::Charactor& attacker);
  // max(attacker's morale − defender's, 0).
  static float Lead(const core::Charactor& attacker, const core::Charactor& defender);
};

}  // namespace doodle::strategy
