#pragma once

#include <cstdint>

#include "core/Charactor.h"
#include "store/JsonFields.h"

namespace doodle::store {

// A character kept from a finished gauntlet run, with when it was kept.
class EternalScoutedCharactor {
 public:
  // Both keep their own copy of the character.
  EternalScoutedCharactor(int64_t scoutedDatetimeTicks, const core::CharactorPtr& charactor);
  EternalScoutedCharactor(const EternalScoutedCharactor& other);
  EternalScoutedCharactor& operator=(const EternalScoutedCharactor& other);
  // Moving hands over the same record; lists grow without re-decoding pictures.
  EternalScoutedCharactor(EternalScoutedCharactor&&) noexcept = default;
  EternalScoutedCharactor& operator=(EternalScoutedCharactor&&) noexcept = default;

  int64_t GetScoutedDatetimeTicks() const { return scoutedDatetimeTicks_; }
  // The stored object itself.
  const core::CharactorPtr& GetCharactor() const { return charactor_; }

  void WriteJson(platform::JsonWriter& writer) const;
  // An entry without a readable character is refused.
  static Result<EternalScoutedCharactor> FromJson(const platform::JsonValue& value);

 private:
  struct Adopt {};
  EternalScoutedCharactor(Adopt, int64_t ticks, core::CharactorPtr charactor)
      : scoutedDatetimeTicks_(ticks), charactor_(std::move(charactor)) {}

  int64_t scoutedDatetimeTicks_ = 0;
  core::CharactorPtr charactor_;
};

// A fresh copy (decoded pictures, full hit points), or null for null.
core::CharactorPtr CopyCharactor(const core::CharactorPtr& charactor);

}  // namespace doodle::store
