#pragma once

#include "engine/SceneManager.h"

namespace doodle::shell {

// "Loading": the overlay over a scene change, with a short wipe and the real progress of the load.
class LoadingScene {
 public:
  static constexpr float kWipeSeconds = 0.15f;
  static void Register(engine::SceneManager& scenes);
};

}  // namespace doodle::shell
