#pragma once

#include "engine/Picture.h"
#include "engine/Sprite.h"
#include "strategy/StrategyTypes.h"

namespace doodle::strategy {

// Pixel art drawn by code for the battlefield.
class StrategyArt {
 public:
  // A stone keep with battlements, a gate and a flag in the side's colour; 31 × 62, shown at 4×.
  static engine::PicturePtr Castle(Side side);
  // A filled disk, white, for projectiles and sparks (tinted when drawn).
  static engine::PicturePtr Disk();
  // Grass over earth, one tile of 16 × 8 to repeat along the lane.
  static engine::PicturePtr GroundTile();
  static engine::Color SideColor(Side side);
  // A hue at full saturation and value.
  static engine::Color HueColor(float hue);
};

}  // namespace doodle::strategy
