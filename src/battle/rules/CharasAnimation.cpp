/*
 * Turns a stage animation into its enumerator's exact spelling. Since that name also serves as the
 * trigger, renaming an enumerator means changing its string here and whatever listens for it. The
 * views point at string literals, so callers may keep them.
 */
#include "battle/rules/CharasAnimation.h"

namespace doodle::battle {

std::string_view ToString(CharasAnimation animation) {
  switch (animation) {
    case CharasAnimation::Invalid: return "Invalid";
    case CharasAnimation::wait: return "wait";
    case CharasAnimation::maai: return "maai";
    case CharasAnimation::naguriai: return "naguriai";
    case CharasAnimation::yokeai: return "yokeai";
    case CharasAnimation::charain: return "charain";
    case CharasAnimation::AHissatsu: return "AHissatsu";
    case CharasAnimation::AHissatsuBDodge: return "AHissatsuBDodge";
    case CharasAnimation::AAttack: return "AAttack";
    case CharasAnimation::AAttackBDodge: return "AAttackBDodge";
    case CharasAnimation::ARengeki: return "ARengeki";
    case CharasAnimation::ARengekiBDodge: return "ARengekiBDodge";
    case CharasAnimation::BHissatsu: return "BHissatsu";
    case CharasAnimation::BHissatsuADodge: return "BHissatsuADodge";
    case CharasAnimation::BAttack: return "BAttack";
    case CharasAnimation::BAttackADodge: return "BAttackADodge";
    case CharasAnimation::BRengeki: return "BRengeki";
    case CharasAnimation::BRengekiADodge: return "BRengekiADodge";
    case CharasAnimation::AWin: return "AWin";
    case CharasAnimation::BWin: return "BWin";
  }
  // Catches a number cast to the enum that matches no enumerator. The switch has no default, so a
  // compiler that checks enum switches can report a newly added value left out above.
  return "?";
}

}  // namespace doodle::battle
