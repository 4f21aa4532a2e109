/*
 * Scales a cropped photo to fit the square canvas and centres it. LayOut refuses oversized
 * sources, asks Place for the size and offsets, then copies the resized pixels into a new picture.
 * Place works on numbers alone, so it needs no pixels.
 */
#include "paint/ImportLayout.h"

#include <algorithm>
#include <string>

#include "core/ApplicationUtility.h"
#include "paint/BasePaintableCanvas.h"

namespace doodle::paint {
namespace {

constexpr int kSide = BasePaintableCanvas::WIDTH;

// Needs longSide to be positive and no smaller than shortSide. A 30 × 40 crop gives 30 / 40 * 50 =
// 37.5, cut to 37; 1 × 200 gives 0.25, raised to 1.
int Shorter(int shortSide, int longSide) {
  const float side = static_cast<float>(shortSide) / static_cast<float>(longSide) * static_cast<float>(kSide);
  return std::max(1, static_cast<int>(side));
}

}  // namespace

std::optional<ImportLayout::Placement> ImportLayout::Place(int cropWidth, int cropHeight) {
  if (cropWidth <= 0 || cropHeight <= 0) return std::nullopt;
  Placement p;
  if (cropWidth < cropHeight) {
    p.width = Shorter(cropWidth, cropHeight);
    p.height = kSide;
  } else {
    p.width = kSide;
    p.height = Shorter(cropHeight, cropWidth);
  }
  // Integer halving leaves an odd spare pixel on the right or top: width 37 leaves 13, so 6 left
  // and 7 right.
  p.offsetX = (kSide - p.width) / 2;
  p.offsetY = (kSide - p.height) / 2;
  return p;
}

Result<std::optional<engine::Picture>> ImportLayout::LayOut(const engine::Picture& cropped) {
  if (cropped.width() > kMaxSourceSide || cropped.height() > kMaxSourceSide)
    return Error{"the image is " + std::to_string(cropped.width()) + " × " + std::to_string(cropped.height()) +
                 " pixels, more than " + std::to_string(kMaxSourceSide) + " a side"};
  const auto place = Place(cropped.width(), cropped.height());
  if (!place) return std::optional<engine::Picture>{};
  const engine::Picture resized = core::ApplicationUtility::ResizeTexture(cropped, place->width, place->height);
  engine::Picture canvas(kSide, kSide);
  for (int j = 0; j < place->height; ++j)
    for (int i = 0; i < place->width; ++i) canvas.Set(i + place->offsetX, j + place->offsetY, resized.At(i, j));
  canvas.pointFilter = true;
  return std::optional<engine::Picture>(std::move(canvas));
}

}  // namespace doodle::paint
