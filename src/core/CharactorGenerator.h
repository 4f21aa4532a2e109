#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Charactor.h"
#include "core/Language.h"
#include "engine/Clock.h"
#include "engine/Picture.h"
#include "engine/Result.h"

namespace doodle::core {

// A picture becomes a character: its colours give one seed, the global generator is reseeded with
// it, and the name and the statistics are drawn from that sequence.
class CharactorGenerator {
 public:
  // Red, green and blue groups of four pixels: red + green × 1,000 + blue × 1,000,000 (wrapping).
  // A pixel count that is not a multiple of 4 is refused.
  static Result<int32_t> Seed(const engine::Picture& picture);

  // Reseeds the global generator, then draws the name and the eight statistics in their fixed order.
  static Result<CharactorPtr> Generate(const engine::Picture& picture, LANGUAGE language, const engine::Clock& clock);

  // Reseeds the global generator with randomseed and draws 1 to 5 syllables.
  static std::string getRandomName(int32_t randomseed, LANGUAGE language);

  // Each statistic is drawn with lower ≤ x < upper; records from outside are held to these ranges.
  struct DrawBounds {
    int32_t lower, upper;
  };
  static constexpr DrawBounds kHitPointDraw{100, 1000};
  static constexpr DrawBounds kAttackPointDraw{10, 101};
  static constexpr DrawBounds kHissatsuAttackPointDraw{100, 301};
  static constexpr DrawBounds kDiffencePointDraw{10, 101};
  static constexpr DrawBounds kSpeedPointDraw{10, 101};
  static constexpr DrawBounds kHissatsuHatsudoRateDraw{5, 31};
  static constexpr DrawBounds kHitRateDraw{50, 100};
  static constexpr DrawBounds kDodgeRateDraw{1, 51};

  struct Statistics {
    int32_t hitPoint, attackPoint, hissatsuAttackPoint, diffencePoint, speedPoint, hissatsuHatsudoRate, hitRate,
        dodgeRate;
  };
  // Draws the statistics from the global generator as it stands (the samples reuse this).
  static Statistics DrawStatistics();

  // Everything the picture's colours decide by drawing: the seed, the name and the statistics.
  // Generation and the paint screen's live preview both come through here. Reseeds the global
  // generator.
  struct Drawn {
    int32_t seed = 0;
    std::string name;
    Statistics statistics{};
  };
  static Result<Drawn> Draw(const engine::Picture& picture, LANGUAGE language);

  static std::span<const std::string_view> FirstSyllables(LANGUAGE language);
  static std::span<const std::string_view> LaterSyllables(LANGUAGE language);
};

}  // namespace doodle::core
