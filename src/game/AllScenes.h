#pragma once

#include "engine/Engine.h"

namespace doodle::game {

// Registers every scene of the game and starts the shell's services (the stores, when started,
// must already be running). The window adds its own boot screen and paint platform around this.
void RegisterAllScenes(engine::Engine& engine);

}  // namespace doodle::game
