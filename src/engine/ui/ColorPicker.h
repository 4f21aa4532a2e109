#pragma once

#include <functional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Picture.h"

namespace doodle::engine::ui {

// A saturation/value square on the left and a hue bar on the right (kHueBarShare of the width).
// Pressing or dragging in either part picks; the drag stays with the part it started in.
class ColorPicker : public Behaviour {
 public:
  static constexpr float kHueBarShare = 0.15f;

  bool interactable = true;
  std::vector<std::function<void(Color)>> onColorChanged;

  float hue() const { return hue_; }  // 0..1
  float saturation() const { return saturation_; }
  float brightness() const { return value_; }
  Color color() const;
  void SetHsv(float hue, float saturation, float value);
  // Without running onColorChanged.
  void SetColor(Color color);

  Rect SquareRect() const;
  Rect HueBarRect() const;

  static Color FromHsv(float hue, float saturation, float value);

  bool ReceivesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;

 private:
  void Pick(Vec2 point);
  void Changed();

  float hue_ = 0, saturation_ = 0, value_ = 1;
  bool draggingHue_ = false;
};

}  // namespace doodle::engine::ui
