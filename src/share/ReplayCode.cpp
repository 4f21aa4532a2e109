/*
 * Packs a duel into one code and turns it back into two fighters. Encoding from records first runs
 * CheckReplayable on both, then stores their shared form without the statistics. Decode only
 * parses and checks the code; Fighters rebuilds the records afterwards. The body is seed, mode,
 * two rates and two characters, an order that Encode and Decode must both keep.
 */
#include "share/ReplayCode.h"

#include "engine/Clock.h"
#include "engine/Random.h"
#include "share/CharacterImport.h"
#include "share/CodeText.h"
#include "share/ShareCode.h"

namespace doodle::share {
namespace {

using BattleType = core::Const::BattleType;

}  // namespace

std::string ReplayCode::Encode(const Replay& replay) {
  ByteWriter body;
  // The header takes 4 + 1 + 2 * 4 = 13 bytes. Signed values travel as their unsigned bit
  // patterns: -1 goes out as FFFFFFFF and comes back as -1.
  body.U32(static_cast<uint32_t>(replay.seed));
  body.U8(static_cast<uint8_t>(replay.type));
  for (int32_t rate : replay.rates) body.U32(static_cast<uint32_t>(rate));
  for (const SharedCharacter& fighter : replay.fighters) WriteCharacterBody(body, fighter);
  return WrapCode(kPrefix, body.bytes());
}

Status ReplayCode::CheckReplayable(const core::Charactor& c) {
  auto shared = SharedCharacter::FromRecord(c);
  if (!shared) return shared.error();
  // Rebuilding reseeds the global generator; the caller's sequence is left as it was.
  engine::Random saved = engine::Random::Global();
  engine::TestClock clock;
  auto rebuilt = CharacterImport::Rebuild(*shared, clock);
  // Restored before the result is tested, so that a failed rebuild also leaves the caller's
  // sequence alone.
  engine::Random::Global() = saved;
  if (!rebuilt) return rebuilt.error();
  const core::Charactor& r = **rebuilt;
  // These eight values must match exactly; a difference in one is enough to refuse the record.
  const bool same = r.maxHitPoint == c.maxHitPoint && r.attackPoint == c.attackPoint &&
                    r.hissatsuAttackPoint == c.hissatsuAttackPoint && r.diffencePoint == c.diffencePoint &&
                    r.maxSpeedPoint == c.maxSpeedPoint && r.hissatsuHatsudoRate == c.hissatsuHatsudoRate &&
                    r.hitRate == c.hitRate && r.dodgeRate == c.dodgeRate;
  if (!same)
    return Error{"\"" + c.name + "\" has statistics its picture does not give, so its fight would not play the same"};
  return {};
}

Result<std::string> ReplayCode::Encode(const core::Charactor& first, const core::Charactor& second, int32_t seed,
                                       std::array<int32_t, 2> rates, BattleType type) {
  if (type != BattleType::VsLocal && type != BattleType::VsOnline)
    return Error{"only duels can be replayed, not battle type " + std::to_string(static_cast<int>(type))};
  Replay replay;
  replay.seed = seed;
  replay.rates = rates;
  replay.type = type;
  const core::Charactor* fighters[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    if (Status s = CheckReplayable(*fighters[i]); !s) return s.error();
    auto shared = SharedCharacter::FromRecord(*fighters[i]);
    if (!shared) return shared.error();
    replay.fighters[static_cast<size_t>(i)] = std::move(*shared);
  }
  return Encode(replay);
}

Result<Replay> ReplayCode::Decode(std::string_view code) {
  // Room for two of the largest characters plus 64 bytes, of which the header needs 13.
  auto body = UnwrapCode(kPrefix, code, "replay code", 2 * ShareCode::kMaxBodyBytes + 64);
  if (!body) return body.error();
  ByteReader in(*body);
  Replay replay;
  uint32_t seed = 0;
  uint8_t type = 0;
  std::array<uint32_t, 2> rates{};
  if (!in.U32(seed) || !in.U8(type) || !in.U32(rates[0]) || !in.U32(rates[1])) return Error{"replay code is cut short"};
  replay.seed = static_cast<int32_t>(seed);
  // The cast lets other numbers through, so the test right after it is what limits the mode to the
  // two duel types.
  replay.type = static_cast<BattleType>(type);
  if (replay.type != BattleType::VsLocal && replay.type != BattleType::VsOnline)
    return Error{"replay code has battle type " + std::to_string(type) + ", only duels are replayed"};
  for (size_t i = 0; i < 2; ++i) {
    replay.rates[i] = static_cast<int32_t>(rates[i]);
    // A stored rate of FFFFFFFF reads as -1 and is refused here, as is 0.
    if (replay.rates[i] < 1) return Error{"replay code has a start rate of " + std::to_string(replay.rates[i])};
    auto fighter = ReadCharacterBody(in);
    if (!fighter) return Error{"replay code: fighter " + std::to_string(i + 1) + ": " + fighter.message()};
    replay.fighters[i] = std::move(*fighter);
  }
  if (!in.AtEnd()) return Error{"replay code has bytes after the fighters"};
  return replay;
}

Result<std::array<core::CharactorPtr, 2>> ReplayCode::Fighters(const Replay& replay, const engine::Clock& clock) {
  std::array<core::CharactorPtr, 2> fighters;
  for (size_t i = 0; i < 2; ++i) {
    // Rebuild makes the record and Validate judges it; both must succeed for both fighters, or the
    // caller gets an error and no array.
    auto rebuilt = CharacterImport::Rebuild(replay.fighters[i], clock);
    if (!rebuilt) return Error{"replay fighter " + std::to_string(i + 1) + ": " + rebuilt.message()};
    if (Status s = CharacterImport::Validate(**rebuilt); !s)
      return Error{"replay fighter " + std::to_string(i + 1) + ": " + s.message()};
    fighters[i] = std::move(*rebuilt);
  }
  return fighters;
}

}  // namespace doodle::share
