#include "app/GameScenes.h"

#include "app/BootScene.h"
#include "app/SdlPaintPlatform.h"
#include "battle/BattleScene.h"
#include "battle/setup/SetupScenes.h"
#include "battle/standby/StandbyScenes.h"
#include "roster/RosterScenes.h"
#include "roster/online/OnlineScenes.h"
#include "shell/ShellScenes.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine) {
  RegisterBootScene(engine.scenes());
  paint::PaintPlatform::Install(MakeSdlPaintPlatform());
  paint::RegisterPaintScene(engine.scenes());
  battle::RegisterBattleScene(engine.scenes());
  roster::RegisterRosterScenes(engine.scenes());
  battle::RegisterSetupScenes(engine.scenes());
  battle::RegisterStandbyScenes(engine.scenes());
  roster::RegisterOnlineScenes(engine.scenes());
  // Last: it fills every mode scene that nothing above registered with a coming-soon screen.
  shell::ShellScenes::Register(engine);
  shell::ShellScenes::StartServices(engine);
}

}  // namespace doodle::app
