/*
 * Places a node's active children row by row in equal cells, with the column count either fixed or
 * worked out from the node's width.
 */
#include "engine/ui/Grid.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace doodle::engine::ui {

int Grid::ColumnCount() const {
  if (columns > 0) return columns;
  float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  // A row of n cells has n - 1 gaps, so one gap is added back: width 310, cells of 96 and spacing
  // 10 give 320 / 106, which is 3 columns and not 2.
  float usable = node().size.x - padding.x + spacing.x;
  return std::max(1, static_cast<int>(std::floor(usable / step)));
}

void Grid::Layout() {
  const int perRow = ColumnCount();
  int index = 0;
  for (auto& child : node().children()) {
    // Skipped before index advances, so an inactive child leaves no hole.
    if (!child->activeSelf()) continue;
    int column = index % perRow;
    int row = index / perRow;
    child->SetRect(padding.x + column * (cellSize.x + spacing.x), padding.y + row * (cellSize.y + spacing.y),
                   cellSize.x, cellSize.y);
    ++index;
  }
}

}  // namespace doodle::engine::ui
