#pragma once

#include "engine/Behaviour.h"
#include "engine/Geometry.h"

namespace doodle::engine {

// A view for world-space scenes (battles): the renderer maps world units to the canvas with it.
// fieldOfView is the vertical view angle in degrees, kept inside (0, 180).
class Camera : public Behaviour {
 public:
  static constexpr float kMinFieldOfView = 1;
  static constexpr float kMaxFieldOfView = 179;

  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  Vec2 center;     // world point shown at the canvas centre
  float zoom = 1;  // canvas pixels per world unit multiplier

 private:
  float fieldOfView_ = 60;
};

}  // namespace doodle::engine
