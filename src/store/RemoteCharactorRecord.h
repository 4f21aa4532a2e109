#pragma once

#include <string_view>

#include "core/Charactor.h"
#include "engine/Result.h"

namespace doodle::store {

// Characters from the online pool were written by other players: the JSON is size-capped, every
// field type-checked, the id must be the GUID it is stored under, and the picture must be a PNG of
// at most 256 × 256 pixels. The record is returned as stored, not initialised.
class RemoteCharactorRecord {
 public:
  static constexpr int kMaxPictureSide = 256;
  static Result<core::CharactorPtr> Parse(std::string_view key, std::string_view json);
};

}  // namespace doodle::store
