#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace doodle::engine::ui {

Rect Image::DrawRect() const {
  Rect area = node().WorldRect();
  if (!picture || picture->empty() || !preserveAspect) return area;
  float w = static_cast<float>(picture->width());
  float h = static_cast<float>(picture->height());
  float fit = std::min(area.width / w, area.height / h);
  // Below 1× a whole-number scale would vanish, so tiny boxes shrink smoothly instead.
  float scale = integerScale && fit >= 1 ? std::floor(fit) : fit;
  float width = w * scale;
  float height = h * scale;
  return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

}  // namespace doodle::engine::ui
