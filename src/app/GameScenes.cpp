#include "app/GameScenes.h"

#include "app/BootScene.h"
#include "app/SdlPaintPlatform.h"
#include "battle/BattleScene.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine) {
  RegisterBootScene(engine.scenes());
  paint::PaintPlatform::Install(MakeSdlPaintPlatform());
  paint::RegisterPaintScene(engine.scenes());
  battle::RegisterBattleScene(engine.scenes());
}

}  // namespace doodle::app
