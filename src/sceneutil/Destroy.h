#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::sceneutil {

// Destroys its own object; calling it again in the same frame does nothing more.
class Destroy : public engine::Behaviour {
 public:
  void Invoke() { node().Destroy(); }
  void OnAnimationEvent(std::string_view name) override {
    if (name == "Destroy") Invoke();
  }
};

}  // namespace doodle::sceneutil
