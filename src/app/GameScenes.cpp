#include "app/GameScenes.h"

#include "app/BootScene.h"
#include "app/SdlPaintPlatform.h"
#include "battle/BattleScene.h"
#include "shell/ShellScenes.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine) {
  RegisterBootScene(engine.scenes());
  paint::PaintPlatform::Install(MakeSdlPaintPlatform());
  paint::RegisterPaintScene(engine.scenes());
  battle::RegisterBattleScene(engine.scenes());
  // Last: it fills every mode scene that nothing above registered with a coming-soon screen.
  shell::ShellScenes::Register(engine);
  shell::ShellScenes::StartServices(engine);
}

}  // namespace doodle::app
