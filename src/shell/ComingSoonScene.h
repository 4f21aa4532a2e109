#pragma once

#include <string_view>

#include "engine/SceneManager.h"

namespace doodle::shell {

// A real scene for a mode that is not built yet: a friendly panel and a way back to the title.
class ComingSoonScene {
 public:
  // Registers the panel under every mode scene name that has no scene yet.
  static void RegisterMissing(engine::SceneManager& scenes);
  static void Register(engine::SceneManager& scenes, std::string_view name);
};

}  // namespace doodle::shell
