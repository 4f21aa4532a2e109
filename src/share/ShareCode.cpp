/*
 * Wraps a single character as a code: the body from WriteCharacterBody goes through WrapCode, and
 * Decode runs the reverse.
 */
#include "share/ShareCode.h"

#include "share/CodeText.h"

namespace doodle::share {

std::string ShareCode::Encode(const SharedCharacter& shared) {
  ByteWriter body;
  WriteCharacterBody(body, shared);
  return WrapCode(kPrefix, body.bytes());
}

Result<std::string> ShareCode::Encode(const core::Charactor& charactor) {
  auto shared = SharedCharacter::FromRecord(charactor);
  if (!shared) return shared.error();
  return Encode(*shared);
}

Result<SharedCharacter> ShareCode::Decode(std::string_view code) {
  auto body = UnwrapCode(kPrefix, code, "share code", kMaxBodyBytes);
  if (!body) return body.error();
  ByteReader in(*body);
  auto shared = ReadCharacterBody(in);
  if (!shared) return Error{"share code: " + shared.message()};
  // ReadCharacterBody stops after the last pixel, so leftover bytes mean that the body is not
  // exactly one character.
  if (!in.AtEnd()) return Error{"share code has bytes after the character"};
  return shared;
}

}  // namespace doodle::share
