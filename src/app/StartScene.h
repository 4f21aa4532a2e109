#pragma once

#include <string_view>

#include "shell/SceneNames.h"

namespace doodle::app {

// The scene the game opens at. The one place to change it.
inline constexpr std::string_view kStartSceneName = shell::scene::Title;

}  // namespace doodle::app
