#pragma once

#include <string>
#include <string_view>

#include "battle/rules/CharasAnimation.h"
#include "core/Language.h"

namespace doodle::battle {

// The fight's commentary and end words. Japanese for JAPANESE, English otherwise.
class BattleTexts {
 public:
  enum class VictoryWord { Overwhelming, Judgment, Victory };

  // The lead-in's line, or empty for a lead-in that has none.
  static std::string_view LeadIn(CharasAnimation leadIn, core::LANGUAGE language);
  static std::string Hissatsu(std::string_view name, std::string_view move, core::LANGUAGE language);
  static std::string Rush(std::string_view name, core::LANGUAGE language);
  static std::string Attack(std::string_view name, core::LANGUAGE language);
  static std::string_view Word(VictoryWord word, core::LANGUAGE language);
  static std::string Victory(std::string_view winnerName, VictoryWord word, core::LANGUAGE language);
  // "1500 + 100": the start rate, the sign of the change and its size.
  static std::string RateText(int32_t startRate, int32_t change);
  // "1500 → 1600": where the rating ends up.
  static std::string NewRateText(int32_t startRate, int32_t newRate);
  // The round counter: the remaining rounds, "??" once the budget is overspent.
  static std::string RemainRoundText(int32_t remainRoundCount);
};

}  // namespace doodle::battle
