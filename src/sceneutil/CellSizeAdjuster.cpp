#include "sceneutil/CellSizeAdjuster.h"

#include <algorithm>

#include "engine/ui/Grid.h"

namespace doodle::sceneutil {

void CellSizeAdjuster::Start() {
  auto* grid = node().GetComponent<engine::ui::Grid>();
  if (!grid || !canvas_) return;
  const engine::Rect area = canvas_->WorldRect();
  // A canvas narrower than the spacing gives empty cells, never negative ones.
  grid->cellSize = {std::max(0.0f, area.width * 0.5f - grid->spacing.x),
                    std::max(0.0f, area.height * 0.5f - grid->spacing.y)};
  grid->Layout();
}

}  // namespace doodle::sceneutil
