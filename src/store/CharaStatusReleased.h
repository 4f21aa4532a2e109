#pragma once

#include <string>

#include "engine/Result.h"

namespace doodle::platform {
class JsonValue;
class JsonWriter;
}  // namespace doodle::platform

namespace doodle::store {

// Which of a character's rank and statistics the player has revealed on its detail screen.
struct CharaStatusReleased {
  void WriteJson(platform::JsonWriter& writer) const;
  // A missing flag reads as false; a flag of another type rejects the record.
  static Result<CharaStatusReleased> FromJson(const platform::JsonValue& value);

  std::string id;
  bool rareReleased = false;
  bool hitpointReleased = false;
  bool attackpointReleased = false;
  bool hissatsuattackpointReleased = false;
  bool diffencepointReleased = false;
  bool speedpointReleased = false;
  bool hissatsuwazarateReleased = false;
  bool hitrateReleased = false;
  bool dodgerateReleased = false;

  friend bool operator==(const CharaStatusReleased&, const CharaStatusReleased&) = default;
};

}  // namespace doodle::store
