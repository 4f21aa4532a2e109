#pragma once

#include <cstdint>
#include <string_view>

namespace doodle::strategy {

// The buttons of one side, as a person, a key and the CPU press them.
enum class StrategyButton : uint8_t { Card1, Card2, Card3, Card4, Card5, LevelUp, BossSortie, BossHissatsu };

inline constexpr int kHandSize = 5;

constexpr StrategyButton CardButton(int index) {
  return static_cast<StrategyButton>(static_cast<int>(StrategyButton::Card1) + index);
}
constexpr bool IsCard(StrategyButton button) { return button <= StrategyButton::Card5; }
constexpr int CardIndex(StrategyButton button) { return static_cast<int>(button); }

}  // namespace doodle::strategy
