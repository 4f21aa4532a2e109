/*
 * Decides whether a record may fight, stopping at the first failure; the strategy variant applies
 * the record rules first, so a record they refuse never reaches Init here.
 */
#include "core/FighterCheck.h"

#include "core/RecordValidator.h"

#include <string>

namespace doodle::core {

Status FighterCheck::Check(core::Charactor& charactor) {
  if (charactor.maxHitPoint <= 0)
    return Error{"character \"" + charactor.id + "\" has maxHitPoint " + std::to_string(charactor.maxHitPoint) +
                 ", a fighter needs at least 1"};
  if (Status s = charactor.Init(); !s) return s;
  return {};
}

Status FighterCheck::CheckStrategy(core::Charactor& charactor) {
  if (Status s = core::RecordValidator::Check(charactor); !s) return s;
  return Check(charactor);
}

}  // namespace doodle::core
