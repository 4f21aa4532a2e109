#pragma once

#include <memory>

#include "engine/Picture.h"

namespace doodle::engine {

using PicturePtr = std::shared_ptr<const Picture>;

// A sprite covers its whole picture, pivot at the lower-left corner.
struct Sprite {
  PicturePtr texture;
  float pixelsPerUnit = 100;
  // World-space size: a 50 × 50 picture at 100 px per unit is half a unit wide.
  float WorldWidth() const { return texture ? texture->width() / pixelsPerUnit : 0; }
  float WorldHeight() const { return texture ? texture->height() / pixelsPerUnit : 0; }
};

}  // namespace doodle::engine
