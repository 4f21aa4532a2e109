#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/rules/BattleRules.h"
#include "core/Charactor.h"

namespace doodle::lab {

// The options of one headless duel, shared by `duel` and the replay command.
struct DuelSettings {
  int32_t seed = 0;
  std::vector<int32_t> rates;  // empty: 1500 each
  bool online = false;
  std::string lang = "ja";
  bool log = false;
};

battle::BattleDef DuelDef(const DuelSettings& settings, std::vector<core::CharactorPtr> fighters);
// Seeds the rules' generator, fights and prints the duel's JSON line.
void PrintDuel(std::vector<core::CharactorPtr> fighters, const DuelSettings& settings);

}  // namespace doodle::lab
