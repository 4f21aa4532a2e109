/*
 * Installs the paint platform built on SDL and a share platform holding an SDL clipboard into the
 * engine, then registers the game's scenes with the data folder and settings.
 */
#include "app/GameScenes.h"

#include "app/SdlClipboard.h"
#include "app/SdlPaintPlatform.h"
#include "game/AllScenes.h"
#include "paint/scene/PaintPlatform.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine, const std::filesystem::path& dataFolder,
                        const platform::Settings& settings) {
  paint::PaintPlatform::Install(engine, MakeSdlPaintPlatform());
  share::SharePlatform platform;
  platform.clipboard = std::make_shared<SdlClipboard>();
  share::SharePlatform::Install(engine, std::move(platform));
  game::RegisterAllScenes(engine, dataFolder, settings);
}

}  // namespace doodle::app
