#pragma once

#include "core/Charactor.h"
#include "engine/Result.h"

namespace doodle::core {

// Whether a record can fight. Online opponents come from other players: one without hit points
// would divide by zero in the meters, one whose picture does not decode cannot be shown, and the
// setup treats either as not found.
class FighterCheck {
 public:
  // Initialises the record (decoding its picture) and says what is wrong with it, if anything.
  static Status Check(core::Charactor& charactor);
  // Check, and the record could have been drawn (RecordValidator). The strategy battle needs it
  // for every record: its formulas divide by totals and waits, and a unit without speed never acts.
  static Status CheckStrategy(core::Charactor& charactor);
};

}  // namespace doodle::core
