#pragma once

#include <string_view>

#include "app/BootScene.h"

namespace doodle::app {

// The scene the game opens at. The one place to change it.
inline constexpr std::string_view kStartSceneName = kBootSceneName;

}  // namespace doodle::app
