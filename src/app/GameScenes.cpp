#include "app/GameScenes.h"

#include "app/SdlPaintPlatform.h"
#include "game/AllScenes.h"
#include "paint/scene/PaintPlatform.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine, const std::filesystem::path& dataFolder) {
  paint::PaintPlatform::Install(MakeSdlPaintPlatform());
  game::RegisterAllScenes(engine, dataFolder);
}

}  // namespace doodle::app
