#pragma once

#include <functional>

#include "engine/Engine.h"
#include "samepicture/TheSameGameManager.h"
#include "samepicture/TheSameTitleManager.h"

namespace doodle::samepicture {

using TheSameGameSource = std::function<TheSameGameHooks(engine::Engine&)>;

// Builds "TheSameGame" into `context`: four player areas, the collecting timer's gauge, the
// opening countdown and the screen for a pool too small to play. Returns its controller.
TheSameGameManager& BuildTheSameGameScene(engine::SceneContext& context, TheSameGameHooks hooks);
// Builds "TheSameTitle": the split between own and fetched characters and the way to play.
TheSameTitleManager& BuildTheSameTitleScene(engine::SceneContext& context, TheSameTitleHooks hooks);

// Registers both scenes on the scene flow, the stores and the advertisements.
void RegisterTheSameScenes(engine::SceneManager& scenes);

}  // namespace doodle::samepicture
