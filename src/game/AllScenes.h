#pragma once

#include <filesystem>

#include "engine/Engine.h"
#include "platform/Settings.h"

namespace doodle::game {

// Registers every scene of the game and starts the shell's services (the stores, when started,
// must already be running) on the player's data folder. The window adds its own boot screen and
// paint platform around this.
void RegisterAllScenes(engine::Engine& engine, const std::filesystem::path& dataFolder,
                       const platform::Settings& settings);
// The same, reading the data folder's settings file.
void RegisterAllScenes(engine::Engine& engine, const std::filesystem::path& dataFolder);

}  // namespace doodle::game
