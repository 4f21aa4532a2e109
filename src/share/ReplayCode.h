#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Charactor.h"
#include "core/Const.h"
#include "engine/Clock.h"
#include "engine/Result.h"
#include "share/SharedCharacter.h"

namespace doodle::share {

// A duel as one line of text: both characters as their share codes carry them, the seed of the
// rules' generator, the start rates and the mode. Playing it again gives the same fight blow for
// blow, because the fighters' statistics come from their pictures.
struct Replay {
  std::array<SharedCharacter, 2> fighters;
  int32_t seed = 0;
  std::array<int32_t, 2> rates{core::Const::DefaultRate, core::Const::DefaultRate};
  core::Const::BattleType type = core::Const::BattleType::VsLocal;
};

class ReplayCode {
 public:
  static constexpr std::string_view kPrefix = "DBR1.";

  static std::string Encode(const Replay& replay);
  // Fails for a fighter whose statistics are not those its picture gives (a sample character, or
  // an edited record): its fight would not play the same again.
  static Result<std::string> Encode(const core::Charactor& first, const core::Charactor& second, int32_t seed,
                                    std::array<int32_t, 2> rates, core::Const::BattleType type);
  static Result<Replay> Decode(std::string_view code);

  // The two fighters as the picture makes them (fresh ids; nothing is stored). Reseeds the global
  // generator, so the caller seeds it with the replay's seed afterwards.
  static Result<std::array<core::CharactorPtr, 2>> Fighters(const Replay& replay, const engine::Clock& clock);
  // Whether the record's statistics are those its picture gives.
  static Status CheckReplayable(const core::Charactor& charactor);
};

}  // namespace doodle::share
