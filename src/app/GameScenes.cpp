#include "app/GameScenes.h"

#include "app/BootScene.h"
#include "app/SdlPaintPlatform.h"
#include "game/AllScenes.h"
#include "paint/scene/PaintPlatform.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine) {
  RegisterBootScene(engine.scenes());
  paint::PaintPlatform::Install(MakeSdlPaintPlatform());
  game::RegisterAllScenes(engine);
}

}  // namespace doodle::app
