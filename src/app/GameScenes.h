#pragma once

#include <filesystem>

#include "engine/Engine.h"

namespace doodle::app {

// Registers every scene the game can load; each subsystem adds its registration here.
void RegisterGameScenes(engine::Engine& engine, const std::filesystem::path& dataFolder);

}  // namespace doodle::app
