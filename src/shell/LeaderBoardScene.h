#pragma once

#include "engine/SceneManager.h"

namespace doodle::shell {

// "LeaderBoard": the board over the current screen: the best scores and the player's own place.
class LeaderBoardScene {
 public:
  static constexpr size_t kTopCount = 8;
  static constexpr int kSortOrder = 800;
  static void Register(engine::SceneManager& scenes);
};

}  // namespace doodle::shell
