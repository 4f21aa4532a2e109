#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::sceneutil {

// An object that helps lay out a scene and never reaches the player: removed when created.
class EditorOnly : public engine::Behaviour {
 public:
  void Awake() override { node().Destroy(); }
};

}  // namespace doodle::sceneutil
