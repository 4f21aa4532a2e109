/*
 * Measures the distance between two touches and reports it as a width, a change and a ratio.
 * Update clears these outputs, compares the touches with the last frame's to notice a new one,
 * then either starts a pinch or measures the running one. The starting frame raises only
 * OnPinchStart; OnPinch follows from the next frame on.
 */
#include "paint/scene/PinchInput.h"

#include <cmath>

#include "engine/Input.h"

namespace doodle::paint {

// touchesBefore_ is kept, so two fingers held since the last Update cannot start a pinch until
// another touch lands.
void PinchInput::OnEnable() {
  isPinching_ = false;
  armed_ = false;
}

float PinchInput::Normalized(float pixels) const {
  if (!isNormalized) return pixels;
  return pixels / (widthReference ? engine::kCanvasWidth : engine::kCanvasHeight);
}

void PinchInput::Update(float) {
  width_ = 0;
  delta_ = 0;
  ratio_ = 1;
  std::set<int> touches;
  for (int id : input().DownPointers())
    if (id != engine::Input::kMouse) touches.insert(id);
  const bool landed = [&] {
    for (int id : touches)
      if (!touchesBefore_.contains(id)) return true;
    return false;
  }();
  touchesBefore_ = touches;
  if (touches.size() != 2) {
    isPinching_ = false;
    armed_ = false;
    return;
  }
  const engine::Vec2 a = *input().PointerPosition(*touches.begin());
  const engine::Vec2 b = *input().PointerPosition(*touches.rbegin());
  const float distance = std::hypot(b.x - a.x, b.y - a.y);
  if (!isPinching_) {
    if (landed) armed_ = true;
    if (!armed_ || !std::isfinite(distance) || distance < kMinStartDistance) return;
    armed_ = false;
    const engine::Vec2 centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const float w = engine::kCanvasWidth, h = engine::kCanvasHeight;
    // armed_ is already spent here, so a pair refused for its centre cannot start by sliding into
    // the area.
    if (centre.x < validArea.x * w || centre.x > (validArea.x + validArea.width) * w || centre.y < validArea.y * h ||
        centre.y > (validArea.y + validArea.height) * h)
      return;
    isPinching_ = true;
    startDistance_ = oldDistance_ = distance;
    width_ = Normalized(distance);
    if (OnPinchStart) OnPinchStart(width_, centre);
    return;
  }
  width_ = Normalized(distance);
  delta_ = Normalized(distance - oldDistance_);
  // Measured from the start, while delta_ is measured from the last frame: 100, 120, then 150
  // pixels gives ratio 1.5 and, unnormalized, delta 30.
  ratio_ = distance / startDistance_;
  oldDistance_ = distance;
  if (OnPinch) OnPinch(width_, delta_, ratio_);
}

}  // namespace doodle::paint
