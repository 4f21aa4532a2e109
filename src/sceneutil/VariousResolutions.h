#pragma once

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Geometry.h"

namespace doodle::sceneutil {

// Scenes are laid out for 16:9; on another screen shape the camera's view angle is scaled by the
// ratio of the aspects, so a narrower screen sees more height and a wider one less.
class VariousResolutions : public engine::Behaviour {
 public:
  static constexpr float kDesignAspect = 1.7777778f;
  // Kept below a straight angle: a very narrow screen would otherwise turn the view inside out.
  static constexpr float kMaxFieldOfView = 179;

  engine::Camera* Camera = nullptr;

  void Start() override;
  // The view angle for a screen of that size, or the angle unchanged for a zero-sized screen.
  static float FittedFieldOfView(float fieldOfView, engine::Vec2 screenPixels);
};

}  // namespace doodle::sceneutil
