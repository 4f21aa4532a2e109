#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::sceneutil {

// A stand-in that exists only while laying out a scene: hidden as soon as it is created.
class Dummy : public engine::Behaviour {
 public:
  void Awake() override { node().SetActive(false); }
};

}  // namespace doodle::sceneutil
