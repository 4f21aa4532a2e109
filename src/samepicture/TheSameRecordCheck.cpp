/*
 * Decides which fetched characters can be played with. KeepPlayable runs Check on each record,
 * logs and drops the failures and passes the rest on in order, so its result can be shorter than
 * its input. Check also changes the records, because its last step initialises them.
 */
#include "samepicture/TheSameRecordCheck.h"

#include <string>

#include "core/RecordValidator.h"
#include "engine/Log.h"

namespace doodle::samepicture {
namespace {

Error Bad(const core::Charactor& c, const char* field, int32_t value, const char* needs) {
  return Error{"character \"" + c.id + "\" has " + field + " " + std::to_string(value) + ", " + needs};
}

}  // namespace

Status TheSameRecordCheck::Check(core::Charactor& c) {
  // The number checks come before Init, so a record with bad values is refused without decoding
  // its picture.
  if (Status valid = core::RecordValidator::Check(c); !valid) return valid;
  if (c.maxSpeedPoint <= 0) return Bad(c, "maxSpeedPoint", c.maxSpeedPoint, "it must be at least 1");
  if (c.maxHitPoint <= 0) return Bad(c, "maxHitPoint", c.maxHitPoint, "it must be at least 1");
  if (c.hitRate <= 0) return Bad(c, "hitRate", c.hitRate, "it must be at least 1");
  if (c.dodgeRate >= 100) return Bad(c, "dodgeRate", c.dodgeRate, "it must be below 100");
  if (Status decoded = c.Init(); !decoded) return Error{"character \"" + c.id + "\": " + decoded.message()};
  return {};
}

std::vector<core::CharactorPtr> TheSameRecordCheck::KeepPlayable(std::vector<core::CharactorPtr> records) {
  std::vector<core::CharactorPtr> kept;
  for (auto& c : records) {
    // Empty entries are dropped without a log line, as there is no record to name.
    if (!c) continue;
    if (Status s = Check(*c); !s) {
      engine::Log::Warning("same picture: a fetched character is dropped: " + s.message());
      continue;
    }
    kept.push_back(std::move(c));
  }
  return kept;
}

}  // namespace doodle::samepicture
