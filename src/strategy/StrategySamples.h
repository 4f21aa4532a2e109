#pragma once

#include "strategy/StrategyBattle.h"

namespace doodle::strategy {

// The teams a battle falls back to when it is opened without any: the left boss kind 1 with kinds
// 1, 2, 3 and the right boss kind 6 with kinds 6, 7, 8. The hand still has five cards; the two
// without a member are never pressable.
class StrategySamples {
 public:
  // Fills each side that has no team or no boss; the records are copies of the samples.
  static void FillMissingSides(StrategyBattleDef& def);
};

}  // namespace doodle::strategy
