#pragma once

#include <cstdint>
#include <string>

#include "engine/Clock.h"
#include "engine/Result.h"

namespace doodle::platform {
class JsonValue;
class JsonWriter;
}  // namespace doodle::platform

namespace doodle::store {

// A character's rating and when this record was made, in ticks.
struct Rate {
  Rate() = default;
  Rate(std::string id, int32_t rate, int64_t lastupdatedTicks)
      : id(std::move(id)), rate(rate), lastupdatedTicks(lastupdatedTicks) {}
  // Stamped now.
  Rate(std::string id, int32_t rate, const engine::Clock& clock) : Rate(std::move(id), rate, clock.NowTicks()) {}

  void WriteJson(platform::JsonWriter& writer) const;
  static Result<Rate> FromJson(const platform::JsonValue& value);

  std::string id;
  int32_t rate = 0;
  int64_t lastupdatedTicks = 0;

  friend bool operator==(const Rate&, const Rate&) = default;
};

}  // namespace doodle::store
