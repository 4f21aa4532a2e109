#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::sceneutil {

// Sizes the cells of the grid on its object so that two columns and two rows fill `canvas`.
class CellSizeAdjuster : public engine::Behaviour {
 public:
  explicit CellSizeAdjuster(engine::Node* canvas = nullptr) : canvas_(canvas) {}

  void Start() override;

 private:
  engine::Node* canvas_;
};

}  // namespace doodle::sceneutil
