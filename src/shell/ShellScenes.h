#pragma once

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Result.h"
#include "platform/Settings.h"

namespace doodle::shell {

// The shell's part of the game: its scenes and the services they need at start-up.
class ShellScenes {
 public:
  // "Title", "Loading", "HouseAd", "LeaderBoard", and a coming-soon screen for every mode scene
  // that nothing else has registered.
  static void Register(engine::Engine& engine);
  // What the scenes need when nothing else has set it up: the local store in the data folder, the
  // house advertisements and the leaderboard, in the online store when one is installed (else on
  // this device). Each failure is logged and the game runs on without that service.
  static void StartServices(engine::Engine& engine, const std::filesystem::path& dataFolder,
                            const platform::Settings& settings);
  // Before the stores stop and the engine goes: the leaderboard and the advertisements are
  // uninstalled, so nothing holds the online store or the engine past the end of the game.
  static void StopServices(engine::Engine& engine);

  static constexpr const char* KEY_PLAYER_ID = "gameservices-player";
  static constexpr const char* kDefaultLeaderboardId = "gauntlet-score";
};

}  // namespace doodle::shell
