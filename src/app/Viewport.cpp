/*
 * Computes one even scale and the centring offsets in the constructor, which the two point
 * conversions then only read, so a resized window needs a new Viewport.
 */
#include "app/Viewport.h"

#include <algorithm>
#include <cmath>

namespace doodle::app {

Viewport::Viewport(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return;  // minimised: keep the identity mapping
  const float fit =
      std::min(static_cast<float>(windowWidth) / kLogicalWidth, static_cast<float>(windowHeight) / kLogicalHeight);
  // A 1500 × 900 window fits at 1.17, snaps to 1.0 and leaves offsets of 110 and 90.
  const float snapped = std::floor(fit * 4) / 4;
  // Below 0.25 the floor gives 0, which WindowToLogical would divide by.
  scale_ = snapped >= 0.25f ? snapped : fit;
  width_ = std::max(1, static_cast<int>(std::lround(kLogicalWidth * scale_)));
  height_ = std::max(1, static_cast<int>(std::lround(kLogicalHeight * scale_)));
  x_ = (windowWidth - width_) / 2;
  y_ = (windowHeight - height_) / 2;
}

LogicalPoint Viewport::WindowToLogical(float windowX, float windowY) const {
  return {(windowX - x_) / scale_, (windowY - y_) / scale_};
}

LogicalPoint Viewport::LogicalToWindow(float logicalX, float logicalY) const {
  return {x_ + logicalX * scale_, y_ + logicalY * scale_};
}

bool Viewport::InsideCanvas(LogicalPoint p) const {
  return p.x >= 0 && p.y >= 0 && p.x < kLogicalWidth && p.y < kLogicalHeight;
}

}  // namespace doodle::app
