#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/Charactor.h"
#include "engine/Result.h"
#include "share/SharedCharacter.h"

namespace doodle::share {

// The character a card carries: the record's JSON, picture included, in a PNG text chunk.
class CardChunk {
 public:
  static constexpr std::string_view kKeyword = "doodle-brawl:character";
  // A record with a 256 × 256 picture fits with room to spare.
  static constexpr size_t kMaxRecordBytes = 1u << 20;

  // The PNG with the record added.
  static Result<std::vector<uint8_t>> Attach(std::span<const uint8_t> png, const core::Charactor& charactor);
  // The character of a card. A PNG without the chunk says so in its own words.
  static Result<SharedCharacter> Read(std::span<const uint8_t> card);
  static constexpr std::string_view kNoChunk = "this PNG carries no character";
};

}  // namespace doodle::share
