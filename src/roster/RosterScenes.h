#pragma once

#include "engine/SceneManager.h"

namespace doodle::roster {

// Builds the roster ("CharaChoose") and the character detail ("CharaDetail") scenes.
void BuildCharaChooseScene(engine::SceneContext& context);
void BuildCharaDetailScene(engine::SceneContext& context);

// Registers both under their scene names (replacing any placeholder of the same name).
void RegisterRosterScenes(engine::SceneManager& scenes);

}  // namespace doodle::roster
