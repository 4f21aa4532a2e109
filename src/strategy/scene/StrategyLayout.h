#pragma once

#include "engine/Geometry.h"
#include "strategy/StrategyTypes.h"

namespace doodle::strategy::layout {

// 62.5 px a metre: a unit of 0.8 m shows its 50 × 50 picture at 1×, the boss of 1.6 m at 2×.
inline constexpr float kPixelsPerMetre = 62.5f;
inline constexpr float kFieldCentreX = 640;
// Where world y = 0 (the top of the ground) lands on the canvas.
inline constexpr float kGroundY = 468;
// The hand and the level-up buttons of both sides.
inline constexpr float kHandTop = 484;
// Towards the camera a unit grows by this much a metre and rises by this many pixels.
inline constexpr float kDepthGrowth = 0.45f;
inline constexpr float kDepthRise = 36;

inline engine::Vec2 ToCanvas(float x, float y) {
  return {kFieldCentreX + x * kPixelsPerMetre, kGroundY - y * kPixelsPerMetre};
}
inline engine::Vec2 ToCanvas(WorldPos p) {
  engine::Vec2 c = ToCanvas(p.x, p.y);
  c.y -= p.z * kDepthRise;
  return c;
}
inline float DepthScale(float depth) { return 1 + depth * kDepthGrowth; }

}  // namespace doodle::strategy::layout
