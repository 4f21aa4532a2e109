#pragma once

#include "engine/Engine.h"

namespace doodle::app {

// Registers every scene the game can load; each subsystem adds its registration here.
void RegisterGameScenes(engine::Engine& engine);

}  // namespace doodle::app
