#pragma once

#include <optional>

#include "engine/Picture.h"
#include "engine/Result.h"

namespace doodle::paint {

// Where an imported photo (after cropping) lands under the 50 × 50 drawing.
class ImportLayout {
 public:
  // Larger decoded images are refused before anything is resized.
  static constexpr int kMaxSourceSide = 8192;

  struct Placement {
    int width = 0, height = 0;     // size after resizing, aspect kept, within 50 × 50
    int offsetX = 0, offsetY = 0;  // lower-left corner of the resized photo on the canvas
    friend bool operator==(const Placement&, const Placement&) = default;
  };

  // The longer side becomes 50, the shorter side is truncated but kept at least 1 (a sliver of
  // a crop must not divide by zero later). An empty crop gives nothing: the import is cancelled.
  static std::optional<Placement> Place(int cropWidth, int cropHeight);

  // The cropped photo resized and centred in a transparent, point-filtered 50 × 50 picture,
  // ready for Compose. Empty crop → nullopt (cancelled); a side over kMaxSourceSide → error.
  static Result<std::optional<engine::Picture>> LayOut(const engine::Picture& cropped);
};

}  // namespace doodle::paint
