#pragma once

#include <vector>

#include "core/Charactor.h"
#include "engine/Result.h"

namespace doodle::samepicture {

// What the same-picture game asks of a fetched character beyond a record that could have been
// drawn (RecordValidator): a picture that
// decodes (the title shows it), a speed and hit points above zero (it must act and be hit), a hit
// rate above zero and a dodge rate below 100 (its attacks and the others' must be able to land).
class TheSameRecordCheck {
 public:
  // Initialises the record (decoding its picture).
  static Status Check(core::Charactor& charactor);
  // The records that pass, in order; each dropped one is logged with its reason.
  static std::vector<core::CharactorPtr> KeepPlayable(std::vector<core::CharactorPtr> records);
};

}  // namespace doodle::samepicture
