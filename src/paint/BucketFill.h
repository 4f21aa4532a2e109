#pragma once

#include "engine/Picture.h"

namespace doodle::paint {

// The bucket: repaints the 4-connected region of exactly the start pixel's colour.
class BucketFill {
 public:
  // Returns the number of pixels painted; 0 when the start lies outside the picture or already
  // has the fill colour (all four channels compared exactly).
  static int Fill(engine::Picture& picture, int startX, int startY, engine::Rgba8 fillColor);
};

}  // namespace doodle::paint
