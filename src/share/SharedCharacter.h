#pragma once

#include <optional>
#include <string>

#include "core/Charactor.h"
#include "engine/Picture.h"
#include "engine/Result.h"

namespace doodle::share {

// What travels between players: the picture and what the player chose for it. Everything else
// (statistics, element, rank) is worked out again from the picture on arrival.
struct SharedCharacter {
  engine::Picture picture;
  std::string name;
  std::optional<std::string> hissatsuwazaName;
  float hissatsuwazaColor = 0;

  // Largest picture side that travels; the game's own pictures are 50 or 32 pixels square.
  static constexpr int kMaxSide = 256;
  static constexpr size_t kMaxTextBytes = 1024;

  // Decodes the record's picture; a picture that does not decode or is too large is refused.
  static Result<SharedCharacter> FromRecord(const core::Charactor& charactor);
  // Size, text and colour checks for anything that arrives from outside.
  Status Check() const;
};

}  // namespace doodle::share
