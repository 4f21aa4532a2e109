#pragma once

#include <array>
#include <vector>

#include "core/Charactor.h"
#include "engine/Random.h"
#include "engine/Result.h"

namespace doodle::samepicture {

inline constexpr int PLAYER_AREA_COUNT = 4;
inline constexpr int CHARA_COUNT_PER_PLAYER_AREA = 6;
inline constexpr int HAZURE_CHARA_COUNT_PER_PLAYER_AREA = CHARA_COUNT_PER_PLAYER_AREA - 1;

// One tappable picture of a round, with its idle animation's start and speed.
struct DealtPicture {
  core::CharactorPtr charactor;
  bool atari = false;
  float animationPhase = 0;
  float animatorSpeed = 1;
};

// One collecting round: the atari shown in every area, each area's six pictures in their order.
struct TheSameDeal {
  core::CharactorPtr atari;
  std::array<std::vector<DealtPicture>, PLAYER_AREA_COUNT> areas;
};

// Deals a round from a pool without repeated ids. The draws, in order: the atari's index, a key
// per other character, then per area each picture's phase and speed and a key per picture. The
// first three areas get the same five misses, the fourth five others, so only the atari is in all
// four. Fails when the pool cannot fill an area.
Result<TheSameDeal> DealRound(const std::vector<core::CharactorPtr>& pool, engine::Random& random);

}  // namespace doodle::samepicture
