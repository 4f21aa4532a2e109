#include "app/GameScenes.h"

#include "app/SdlPaintPlatform.h"
#include "game/AllScenes.h"
#include "paint/scene/PaintPlatform.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine) {
  paint::PaintPlatform::Install(MakeSdlPaintPlatform());
  game::RegisterAllScenes(engine);
}

}  // namespace doodle::app
