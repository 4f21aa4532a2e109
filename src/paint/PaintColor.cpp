/*
 * Converts a float colour to 8-bit channels by clamping to 0..1, scaling by 255 and rounding to
 * nearest: 0.5 becomes 128.
 */
#include "paint/PaintColor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace doodle::paint {
namespace {

uint8_t Channel(float value) {
  if (!(value > 0)) return 0;  // NaN counts as 0
  return static_cast<uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}

}  // namespace

engine::Rgba8 ToRgba8(engine::Color color) {
  return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

}  // namespace doodle::paint
