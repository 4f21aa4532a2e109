#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace doodle::strategy {

// A unit's animation, kept by the battle so that it paces the rules the same on screen and
// headless. Each clip raises its check points at fixed times and then returns to idle.
enum class UnitClip : uint8_t { Idle, Move, Attack, Dodge, Damage, Dead };

struct UnitClipTiming {
  float length = 0;
  std::array<float, 2> checkPoints{};
  int checkPointCount = 0;
};

constexpr UnitClipTiming TimingOf(UnitClip clip) {
  switch (clip) {
    case UnitClip::Idle: return {0, {}, 0};
    case UnitClip::Move: return {0.35f, {0.35f, 0}, 1};
    // The impact lands mid-swing, the second check point ends the action.
    case UnitClip::Attack: return {0.5f, {0.25f, 0.5f}, 2};
    case UnitClip::Dodge: return {0.3f, {0.3f, 0}, 1};
    case UnitClip::Damage: return {0.3f, {0.3f, 0}, 1};
    case UnitClip::Dead: return {1.2f, {1.2f, 0}, 1};
  }
  return {};
}

constexpr std::string_view TriggerOf(UnitClip clip) {
  switch (clip) {
    case UnitClip::Idle: return "idle";
    case UnitClip::Move: return "move";
    case UnitClip::Attack: return "attack";
    case UnitClip::Dodge: return "dodge";
    case UnitClip::Damage: return "damage";
    case UnitClip::Dead: return "dead";
  }
  return "";
}

}  // namespace doodle::strategy
