#pragma once

#include "engine/Behaviour.h"
#include "engine/Geometry.h"

namespace doodle::engine::ui {

// Lays out the active children in rows from the top left: each child gets the cell size.
class Grid : public Behaviour {
 public:
  Vec2 cellSize{96, 96};
  Vec2 spacing{0, 0};
  Vec2 padding{0, 0};  // left and top
  // 0: as many columns as fit the node's width (at least one).
  int columns = 0;

  // Places the children now; also done every Update.
  void Layout();
  int ColumnCount() const;

  void Start() override { Layout(); }
  void Update(float) override { Layout(); }
};

}  // namespace doodle::engine::ui
