#pragma once

#include <string_view>

#include "engine/SceneManager.h"

namespace doodle::app {

inline constexpr std::string_view kBootSceneName = "Boot";

// The window's own first screen: the game's name over a sky with a sample character. It stands in
// until the title scene exists.
void RegisterBootScene(engine::SceneManager& scenes);

}  // namespace doodle::app
