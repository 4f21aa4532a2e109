#pragma once

#include <filesystem>

#include "engine/Engine.h"
#include "platform/Settings.h"

namespace doodle::app {

// Registers every scene the game can load; each subsystem adds its registration here.
void RegisterGameScenes(engine::Engine& engine, const std::filesystem::path& dataFolder,
                        const platform::Settings& settings);

}  // namespace doodle::app
