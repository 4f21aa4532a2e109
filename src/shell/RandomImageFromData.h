#pragma once

#include "engine/Behaviour.h"

namespace doodle::shell {

// Shows one of the player's own characters, picked at random, in the image on its object.
class RandomImageFromData : public engine::Behaviour {
 public:
  void Start() override;
};

}  // namespace doodle::shell
