#pragma once

#include <string_view>

#include "core/Charactor.h"
#include "core/RecordValidator.h"
#include "engine/Result.h"

namespace doodle::store {

// Characters from the online pool were written by other players: the JSON is size-capped, every
// field type-checked, the id must be the GUID it is stored under, and the record must pass the
// validator of outside records. The record is returned as stored, not initialised.
class RemoteCharactorRecord {
 public:
  static constexpr int kMaxPictureSide = core::RecordValidator::kMaxPictureSide;
  static Result<core::CharactorPtr> Parse(std::string_view key, std::string_view json);
};

}  // namespace doodle::store
