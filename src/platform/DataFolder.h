#pragma once

#include <filesystem>

namespace doodle::platform {

// DOODLE_BRAWL_DATA_DIR if set, else $XDG_DATA_HOME/doodle-brawl, else ~/.local/share/doodle-brawl.
std::filesystem::path DefaultDataFolder();

}  // namespace doodle::platform
