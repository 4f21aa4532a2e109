#pragma once

#include <cstddef>
#include <string_view>

#include "core/Charactor.h"
#include "engine/Result.h"

namespace doodle::platform {
class JsonValue;
}

namespace doodle::store {

// Sizes no honest record reaches. A stored record beyond them is damage, not data: it is skipped
// rather than decoded.
struct RecordLimits {
  static constexpr size_t kMaxIdBytes = 128;  // ids are 36-character GUIDs
  static constexpr size_t kMaxNameBytes = 1024;
  static constexpr size_t kMaxBase64ImageBytes = 1u << 20;

  static Status CheckId(std::string_view id);
  static Status CheckCharactor(const core::Charactor& charactor);
  // Charactor::FromJson plus the limits above.
  static Result<core::CharactorPtr> ReadCharactor(const platform::JsonValue& value);
};

}  // namespace doodle::store
