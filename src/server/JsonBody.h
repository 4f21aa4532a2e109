#pragma once

#include <string_view>

#include "engine/Result.h"
#include "platform/Json.h"

namespace doodle::server {

// Request bodies come from anyone: valid UTF-8, nested at most kMaxDepth deep, within a size cap,
// before the JSON parser sees them.
struct JsonBody {
  static constexpr int kMaxDepth = 8;
  static Status CheckUtf8(std::string_view text);
  static Status CheckDepth(std::string_view text, int maxDepth = kMaxDepth);
  static Result<platform::JsonDocument> Parse(std::string_view text, size_t maxBytes);
};

}  // namespace doodle::server
