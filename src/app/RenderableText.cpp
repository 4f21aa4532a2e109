/*
 * Prepares text and sizes for the font: bytes become valid UTF-8 before DisplayText sees them, and
 * size 40 snaps to 48.
 */
#include "app/RenderableText.h"

#include <algorithm>
#include <cmath>

#include "core/DisplayText.h"
#include "engine/Utf8.h"

namespace doodle::app {

std::string RenderableText(std::string_view text) { return core::DisplayText(engine::Utf8::Sanitize(text)); }

int SnapFontSize(float size) {
  if (!std::isfinite(size)) return 32;
  return std::clamp(static_cast<int>(std::lround(size / 16)), 1, 4) * 16;
}

}  // namespace doodle::app
