/*
 * Turns a request body into a JSON document or an error that says why it was refused. Parse checks
 * size, then UTF-8, then nesting, and calls the platform parser only once these have passed. The
 * checks share no state and leave the JSON grammar to that parser.
 */
#include "server/JsonBody.h"

#include <string>

namespace doodle::server {

Status JsonBody::CheckUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t point = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      point = c & 0x07;
    } else {
      // A continuation byte without a lead (0x80 to 0xBF) ends up here, as do bytes from 0xF8 up.
      return Error{"the body is not UTF-8 (byte " + std::to_string(i) + ")"};
    }
    if (i + length > text.size()) return Error{"the body ends inside a UTF-8 sequence"};
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return Error{"the body is not UTF-8 (byte " + std::to_string(i + k) + ")"};
      // Each continuation byte adds six bits: C3 A9 starts with 3, then (3 << 6) | 0x29 gives
      // 0xE9.
      point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and points past U+10FFFF are not UTF-8 either.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length: C0 80 decodes to 0, below the 0x80 that needs two bytes.
    if (point < kSmallest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
      return Error{"the body is not UTF-8 (byte " + std::to_string(i) + ")"};
    i += length;
  }
  return {};
}

Status JsonBody::CheckDepth(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Brackets inside a string do not nest: {"a":"[["} is one deep.
    if (inString) {
      // Skipping the escaped character keeps \" from ending the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > maxDepth) return Error{"the body is nested more than " + std::to_string(maxDepth) + " deep"};
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return {};
}

Result<platform::JsonDocument> JsonBody::Parse(std::string_view text, size_t maxBytes) {
  if (text.size() > maxBytes)
    return Error{"the body has " + std::to_string(text.size()) + " bytes, at most " + std::to_string(maxBytes)};
  if (Status s = CheckUtf8(text); !s) return s.error();
  if (Status s = CheckDepth(text); !s) return s.error();
  auto doc = platform::JsonDocument::Parse(text, maxBytes);
  if (!doc) return Error{"the body is not JSON: " + doc.message()};
  return doc;
}

}  // namespace doodle::server
