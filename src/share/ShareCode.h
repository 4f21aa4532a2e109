#pragma once

#include <string>
#include <string_view>

#include "core/Charactor.h"
#include "engine/Result.h"
#include "share/SharedCharacter.h"

namespace doodle::share {

// One line of text that carries a character: "DB1." + URL-safe Base64 of the packed picture and
// chosen fields + "." + checksum.
class ShareCode {
 public:
  static constexpr std::string_view kPrefix = "DB1.";

  static std::string Encode(const SharedCharacter& shared);
  // Fails when the record's picture does not decode.
  static Result<std::string> Encode(const core::Charactor& charactor);
  // Any damage (wrong prefix, bad letters, checksum, truncation, bad sizes) gives a clear error.
  static Result<SharedCharacter> Decode(std::string_view code);

  // The packed form of the largest character that may travel.
  static constexpr size_t kMaxBodyBytes = 300u << 10;
};

}  // namespace doodle::share
