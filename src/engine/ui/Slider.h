#pragma once

#include <functional>
#include <vector>

#include "engine/Behaviour.h"

namespace doodle::engine::ui {

// A horizontal slider: pressing or dragging sets the value from the pointer's x across the rect.
class Slider : public Behaviour {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  std::vector<std::function<void(float)>> onValueChanged;

  float value() const { return value_; }
  // Clamped (and rounded with wholeNumbers); runs onValueChanged when it changes.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0..1 along the track.
  float NormalizedValue() const;

  bool ReceivesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;

 private:
  float Clamp(float value) const;
  void SetFromPointer(Vec2 point);

  float value_ = 0;
};

}  // namespace doodle::engine::ui
