#pragma once

#include <string_view>

namespace doodle::battle {

// The stage animations; each value's name is also the trigger that starts it. B… values are
// actions of the first stage figure (_player01), A… values of the second (_player02).
enum class CharasAnimation {
  Invalid = 0,
  wait = 1,
  maai = 2,
  naguriai = 3,
  yokeai = 4,
  charain = 5,
  AHissatsu = 6,
  AHissatsuBDodge = 7,
  AAttack = 8,
  AAttackBDodge = 9,
  ARengeki = 10,
  ARengekiBDodge = 11,
  BHissatsu = 12,
  BHissatsuADodge = 13,
  BAttack = 14,
  BAttackADodge = 15,
  BRengeki = 16,
  BRengekiADodge = 17,
  AWin = 18,
  BWin = 19
};

std::string_view ToString(CharasAnimation animation);

}  // namespace doodle::battle
