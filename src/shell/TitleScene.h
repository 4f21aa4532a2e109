#pragma once

#include "engine/SceneManager.h"

namespace doodle::shell {

// Builds the "Title" scene: sky, the player's coins, the treasure box, a character, the modes.
class TitleScene {
 public:
  static void Register(engine::SceneManager& scenes);
};

}  // namespace doodle::shell
