#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace doodle::engine {

// Small UTF-8 helpers for text entry; every position counts code points.
struct Utf8 {
  // The valid code points of the text; broken sequences, overlongs and surrogates are dropped.
  static std::string Sanitize(std::string_view text);
  // Code points of valid UTF-8 text.
  static int Length(std::string_view text);
  // Byte offset of a code point index (clamped to the end).
  static size_t Offset(std::string_view text, int index);
  // The first `count` code points.
  static std::string Prefix(std::string_view text, int count);
};

}  // namespace doodle::engine
