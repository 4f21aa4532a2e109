/*
 * Turns a pointer's x into a value between two limits and stores it clamped. Pointer input passes
 * through SetValue, so a drag that does not change the stored value stays silent.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace doodle::engine::ui {

float Slider::Clamp(float value) const {
  // Sorted because minValue may be the larger one, which makes a reversed slider; std::clamp needs
  // its bounds in order.
  float low = std::min(minValue, maxValue);
  float high = std::max(minValue, maxValue);
  // Clamping lets NaN through, and as NaN never equals itself, SetValue would report a change on
  // every call.
  if (std::isnan(value)) value = low;
  value = std::clamp(value, low, high);
  return wholeNumbers ? std::nearbyint(value) : value;
}

void Slider::SetValue(float value) {
  float before = value_;
  SetValueWithoutNotify(value);
  if (value_ == before) return;
  auto listeners = onValueChanged;
  for (auto& listener : listeners)
    if (listener) listener(value_);
}

void Slider::SetValueWithoutNotify(float value) { value_ = Clamp(value); }

float Slider::NormalizedValue() const {
  // Avoids dividing by zero when the range is empty.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetFromPointer(Vec2 point) {
  if (!interactable) return;
  Rect track = node().WorldRect();
  if (track.width <= 0) return;
  float t = std::clamp((point.x - track.x) / track.width, 0.0f, 1.0f);
  // From 10 down to 0, a press a quarter of the way along gives 10 + (-10) * 0.25 = 7.5.
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(const PointerEvent& event) { SetFromPointer(event.position); }

void Slider::OnDrag(const PointerEvent& event) { SetFromPointer(event.position); }

}  // namespace doodle::engine::ui
