#pragma once

#include <functional>
#include <set>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"

namespace doodle::paint {

// Two touches (pointer ids 1 and up; the mouse never pinches) into pinch events, once a frame.
// A pinch starts in the frame a second touch lands, with the centre inside validArea, and only
// once the fingers are at least kMinStartDistance apart (two fingers on one spot would make every
// later ratio infinite); until then it waits while both stay down.
class PinchInput : public engine::Behaviour {
 public:
  static constexpr float kMinStartDistance = 1;

  // Settings of the scene.
  bool isNormalized = false;
  bool widthReference = true;
  // Fractions of the canvas, (0, 0) at the top left.
  engine::Rect validArea{0, 0, 1, 1};

  bool IsPinching() const { return isPinching_; }
  float Width() const { return width_; }
  float Delta() const { return delta_; }
  float Ratio() const { return ratio_; }

  std::function<void(float width, engine::Vec2 centre)> OnPinchStart;
  std::function<void(float width, float delta, float ratio)> OnPinch;

  void OnEnable() override;
  void Update(float dt) override;

 private:
  float Normalized(float pixels) const;

  bool isPinching_ = false;
  bool armed_ = false;  // a second touch landed and no pinch has started from it yet
  float width_ = 0, delta_ = 0, ratio_ = 1;
  float startDistance_ = 0, oldDistance_ = 0;
  std::set<int> touchesBefore_;
};

}  // namespace doodle::paint
