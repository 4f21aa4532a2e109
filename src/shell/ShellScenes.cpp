/*
 * Registers the shell's scenes and starts and stops the services behind them. The local store
 * comes first, because the leaderboard's player id is read from it and the offline boards are kept
 * in it. A service already in place is left as it is.
 */
#include "shell/ShellScenes.h"

#include <memory>

#include "engine/Log.h"
#include "platform/Guid.h"
#include "platform/Settings.h"
#include "shell/AdBaseController.h"
#include "shell/ComingSoonScene.h"
#include "shell/HouseAdService.h"
#include "shell/LeaderBoardManager.h"
#include "shell/LeaderBoardScene.h"
#include "shell/LoadingScene.h"
#include "shell/LocalGameServices.h"
#include "shell/OnlineGameServices.h"
#include "shell/TitleScene.h"
#include "store/LocalStore.h"
#include "store/RemoteRepository.h"
#include "store/Repository.h"

namespace doodle::shell {
namespace {

// The player's id on the boards: a GUID made once and kept with the other saved documents.
std::string PlayerId() {
  // Without a store there is nowhere to keep the id, so each call makes a new one.
  auto services = store::Repository::Installed();
  if (!services) return platform::NewGuid();
  auto stored = (*services)->store->Get(ShellScenes::KEY_PLAYER_ID);
  // Three things must hold: the read worked, a value exists, and it is a well-formed GUID.
  // Anything else is replaced by a new id.
  if (stored && *stored && platform::IsGuid(**stored)) return **stored;
  std::string id = platform::NewGuid();
  if (Status saved = (*services)->store->Set(ShellScenes::KEY_PLAYER_ID, id); !saved)
    engine::Log::Warning("leaderboard: the player id is not kept: " + saved.message());
  // Returned even when saving failed: the id then serves this run, and the next start makes
  // another.
  return id;
}

}  // namespace

void ShellScenes::Register(engine::Engine& engine) {
  engine::SceneManager& scenes = engine.scenes();
  TitleScene::Register(scenes);
  LoadingScene::Register(scenes);
  HouseAdService::RegisterScene(scenes);
  LeaderBoardScene::Register(scenes);
  // Last, because it fills in only the mode scenes still unregistered at this point.
  ComingSoonScene::RegisterMissing(scenes);
}

void ShellScenes::StartServices(engine::Engine& engine, const std::filesystem::path& dataFolder,
                                const platform::Settings& settings) {
  if (!store::Repository::Installed()) {
    // The engine outlives every scene that reads the store; the store only borrows its clock.
    std::shared_ptr<const engine::Clock> clock(&engine.clock(), [](const engine::Clock*) {});
    if (Status started = store::LocalStore::Start(dataFolder, clock); !started)
      engine::Log::Error("The saved games cannot be opened: " + started.message());
  }
  if (!AdBaseController::Installed())
    AdBaseController::Install(std::make_shared<HouseAdService>(engine), AdUnitIds::FromSettings(settings));
  LeaderBoardManager& leaderboard = LeaderBoardManager::Of(engine);
  // PlayerId runs only inside this branch, so no id is made or stored when the leaderboard already
  // has its services.
  if (!leaderboard.Services()) {
    const std::string board =
        settings.String("leaderboard.id", "DOODLE_LEADERBOARD_ID").value_or(kDefaultLeaderboardId);
    // The boards live in the online store when it opened; without it, scores stay on this device.
    std::shared_ptr<GameServices> games;
    if (auto online = store::RemoteRepository::Installed()) {
      games = std::make_shared<OnlineGameServices>(online, PlayerId(), "", &engine, leaderboard.Poster());
    } else {
      engine::Log::Message("leaderboard: no online store; scores are kept on this device");
      auto services = store::Repository::Installed();
      // With no repository the services get a null store, and the leaderboard is still installed.
      games = std::make_shared<LocalGameServices>(services ? (*services)->store : nullptr, PlayerId(), "", &engine);
    }
    leaderboard.Install(std::move(games), board);
  }
}

// Both services were given the engine's address at start-up, so this has to run while the engine
// still exists.
void ShellScenes::StopServices(engine::Engine& engine) {
  LeaderBoardManager::Of(engine).Uninstall();
  AdBaseController::Uninstall();
}

}  // namespace doodle::shell
