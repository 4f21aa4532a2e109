#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace doodle::strategy {

// One picture of the losing side raining down the end screen. It falls and turns by itself and
// destroys itself once it has left the bottom of the screen.
class Loser : public engine::Behaviour {
 public:
  static constexpr float kSize = 128;
  static constexpr float kFallSpeed = 180;  // canvas pixels a second
  static constexpr float kTurnSpeed = 40;   // degrees a second
  // Starts just above the top edge, so it slides into view.
  static constexpr float kStartY = -kSize / 2;

  // The template: a picture at local x under `parent`, whose x = 0 is the middle of the screen.
  static Loser& Create(engine::Node& parent, float x);

  void Init(engine::PicturePtr sprite);
  void Update(float dt) override;

  engine::NodeRef Image;
};

}  // namespace doodle::strategy
