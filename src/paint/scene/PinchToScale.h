#pragma once

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace doodle::paint {

// Scales a node about the point between the fingers (or the mouse cursor): that point stays put
// on screen while the node grows. Never below the node's starting scale (smaller snaps back to
// where it started) and never above kMaxScale times it.
class PinchToScale {
 public:
  static constexpr float kMaxScale = 4;
  // One wheel notch.
  static constexpr float kWheelFactor = 1.25f;

  PinchToScale() = default;
  // Remembers the target's scale, position and pivot as the ones to snap back to.
  explicit PinchToScale(engine::Node& target) { SetTarget(target); }
  void SetTarget(engine::Node& target);

  void OnPinchStart(float width, engine::Vec2 centre);
  void OnPinch(float width, float delta, float ratio);
  // Ctrl + wheel: `steps` notches about a canvas point (negative zooms out).
  void ZoomAbout(engine::Vec2 point, float steps);
  void ResetScale();
  bool IsZoomed() const;
  float Scale() const;

 private:
  // Moves the pivot to the point without moving the node on screen; false when the point is off it.
  bool PivotAt(engine::Vec2 point);
  void SetScale(float scale);

  engine::NodeRef target_;
  float startScale_ = 1;
  engine::Vec2 initScale_{1, 1}, initPos_, initPivot_;
};

}  // namespace doodle::paint
