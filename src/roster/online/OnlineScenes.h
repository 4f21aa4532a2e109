#pragma once

#include "engine/SceneManager.h"

namespace doodle::roster {

// "BattleOnlineSelect" (the hub) and "BattleOnlineEntry".
void RegisterOnlineScenes(engine::SceneManager& scenes);

void BuildBattleOnlineSelectScene(engine::SceneContext& context);
void BuildBattleOnlineEntryScene(engine::SceneContext& context);

}  // namespace doodle::roster
