/*
 * Stores a colour as hue, saturation and value, each from 0 to 1, and turns pointer positions into
 * them. Pressing chooses the hue bar or the square, and drags keep to that choice. SetHsv and Pick
 * tell the listeners, while SetColor changes the state silently.
 */
#include "engine/ui/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace doodle::engine::ui {

namespace {
// NaN needs its own test, because clamp would let it through.
float Unit(float v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

Color ColorPicker::FromHsv(float hue, float saturation, float value) {
  float h = Unit(hue) * 6;
  float s = Unit(saturation);
  float v = Unit(value);
  // Hue 1 gives h = 6, which is capped to sector 5 with f = 1; q then equals p and the result
  // matches hue 0.
  int sector = std::min(static_cast<int>(h), 5);
  float f = h - sector;
  // Hue 0.25 at full saturation and value gives sector 1 and f = 0.5, so q = 0.5 and the colour is
  // (0.5, 1, 0).
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

Color ColorPicker::color() const { return FromHsv(hue_, saturation_, value_); }

void ColorPicker::SetHsv(float hue, float saturation, float value) {
  hue_ = Unit(hue);
  saturation_ = Unit(saturation);
  value_ = Unit(value);
  Changed();
}

void ColorPicker::SetColor(Color c) {
  float r = Unit(c.r), g = Unit(c.g), b = Unit(c.b);
  float high = std::max({r, g, b});
  float low = std::min({r, g, b});
  float range = high - low;
  value_ = high;
  saturation_ = high > 0 ? range / high : 0;
  if (range <= 0) return;  // grey: keep the hue the player had
  float h;
  if (high == r) {
    h = (g - b) / range;
  } else if (high == g) {
    h = 2 + (b - r) / range;
  } else {
    h = 4 + (r - g) / range;
  }
  h /= 6;
  // Red highest with more blue than green comes out negative: (1, 0, 0.5) gives about -0.083,
  // which wraps to 0.917.
  hue_ = h < 0 ? h + 1 : h;
}

Rect ColorPicker::SquareRect() const {
  Rect area = node().WorldRect();
  return {area.x, area.y, area.width * (1 - kHueBarShare), area.height};
}

Rect ColorPicker::HueBarRect() const {
  Rect area = node().WorldRect();
  float barWidth = area.width * kHueBarShare;
  return {area.Right() - barWidth, area.y, barWidth, area.height};
}

void ColorPicker::Pick(Vec2 point) {
  if (!interactable) return;
  if (draggingHue_) {
    Rect bar = HueBarRect();
    if (bar.height <= 0) return;
    hue_ = Unit((point.y - bar.y) / bar.height);
  } else {
    Rect square = SquareRect();
    if (square.width <= 0 || square.height <= 0) return;
    saturation_ = Unit((point.x - square.x) / square.width);
    // Value is 1 at the square's y and 0 at y plus height. A drag past an edge stays at that edge.
    value_ = 1 - Unit((point.y - square.y) / square.height);
  }
  Changed();
}

void ColorPicker::OnPointerDown(const PointerEvent& event) {
  draggingHue_ = event.position.x >= HueBarRect().x;
  Pick(event.position);
}

void ColorPicker::OnDrag(const PointerEvent& event) { Pick(event.position); }

void ColorPicker::Changed() {
  Color now = color();
  // A copy, so a listener may change the list while it is being run.
  auto listeners = onColorChanged;
  for (auto& listener : listeners)
    if (listener) listener(now);
}

}  // namespace doodle::engine::ui
