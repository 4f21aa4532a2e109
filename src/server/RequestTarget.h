#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace doodle::server {

// A request target split into path segments and query parameters. Only plain segments (letters,
// digits, '-', '_', '.') and a few short parameters are accepted, so nothing from the outside
// reaches a key or a path unchecked.
struct RequestTarget {
  static constexpr size_t kMaxTargetBytes = 1024;
  static constexpr size_t kMaxSegments = 8;
  static constexpr size_t kMaxParameters = 8;
  static constexpr size_t kMaxParameterBytes = 128;

  std::vector<std::string> segments;
  std::map<std::string, std::string, std::less<>> parameters;

  static Result<RequestTarget> Parse(std::string_view target);
  std::optional<std::string_view> Parameter(std::string_view name) const;
};

}  // namespace doodle::server
