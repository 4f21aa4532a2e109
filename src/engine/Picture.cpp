/*
 * Converts float colours to 8-bit channels and builds pictures, throwing when a given pixel vector
 * does not hold width times height entries.
 */
#include "engine/Picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace doodle::engine {

namespace {
uint8_t Channel(float value) {
  // The negated test sends NaN to 0 along with negatives. Further down, 0.5 becomes 127.5 and
  // rounds to 128.
  if (!(value > 0)) return 0;
  return static_cast<uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}
}  // namespace

Rgba8 Color::ToRgba8() const { return {Channel(r), Channel(g), Channel(b), Channel(a)}; }

Picture::Picture(int width, int height, Rgba8 fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {
  if (width < 0 || height < 0) throw std::invalid_argument("picture size must not be negative");
}

Picture::Picture(int width, int height, std::vector<Rgba8> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
  // The member is checked because the parameter has been moved from; 4 × 3 needs exactly 12
  // pixels.
  if (width < 0 || height < 0 || pixels_.size() != static_cast<size_t>(width) * height)
    throw std::invalid_argument("picture pixel count does not match its size");
}

}  // namespace doodle::engine
