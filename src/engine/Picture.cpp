#include "engine/Picture.h"

#include <stdexcept>
#include <utility>

namespace doodle::engine {

Picture::Picture(int width, int height, Rgba8 fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {
  if (width < 0 || height < 0) throw std::invalid_argument("picture size must not be negative");
}

Picture::Picture(int width, int height, std::vector<Rgba8> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
  if (width < 0 || height < 0 || pixels_.size() != static_cast<size_t>(width) * height)
    throw std::invalid_argument("picture pixel count does not match its size");
}

}  // namespace doodle::engine
