/*
 * Assembles the game on an engine. Each module adds its scenes to the engine's scene collection,
 * then the shared constants are pointed at the data folder, and the shell's services start at the
 * end, with scenes and folder already in place. Settings are either passed in or loaded from the
 * data folder; both ways run the same sequence.
 */
#include "game/AllScenes.h"

#include "battle/BattleScene.h"
#include "battle/setup/SetupScenes.h"
#include "battle/standby/StandbyScenes.h"
#include "core/Const.h"
#include "paint/scene/PaintSceneManager.h"
#include "roster/RosterScenes.h"
#include "roster/online/OnlineScenes.h"
#include "samepicture/TheSameScenes.h"
#include "shell/ShellScenes.h"
#include "strategy/online/scene/GauntletScreens.h"
#include "strategy/scene/StrategyBattleScene.h"
#include "strategy/scene/end/StrategyBattleEndScene.h"
#include "strategy/scene/select/StrategyBattleSelectScene.h"

namespace doodle::game {

void RegisterAllScenes(engine::Engine& engine, const std::filesystem::path& dataFolder) {
  // Loads the settings and forwards to the other overload, so the registration order is kept in
  // one place.
  RegisterAllScenes(engine, dataFolder, platform::Settings::Load(dataFolder / platform::Settings::kFileName));
}

void RegisterAllScenes(engine::Engine& engine, const std::filesystem::path& dataFolder,
                       const platform::Settings& settings) {
  // A new module's registration belongs in this block, ahead of the shell's; registered after it,
  // the shell would already have put a placeholder in its mode scene.
  paint::RegisterPaintScene(engine.scenes());
  battle::RegisterBattleScene(engine.scenes());
  roster::RegisterRosterScenes(engine.scenes());
  battle::RegisterSetupScenes(engine.scenes());
  battle::RegisterStandbyScenes(engine.scenes());
  roster::RegisterOnlineScenes(engine.scenes());
  samepicture::RegisterTheSameScenes(engine.scenes());
  strategy::RegisterStrategyBattleScene(engine.scenes());
  strategy::RegisterStrategyBattleSelectScene(engine.scenes());
  strategy::RegisterStrategyBattleEndScene(engine.scenes());
  strategy::online::GauntletScreens::Register(engine.scenes());
  // Last: it fills every mode scene that nothing above registered with a coming-soon screen.
  shell::ShellScenes::Register(engine);
  // Set before StartServices, so whatever the services read through Const already refers to this
  // player's folder.
  core::Const::UseDataFolder(dataFolder);
  shell::ShellScenes::StartServices(engine, dataFolder, settings);
}

}  // namespace doodle::game
