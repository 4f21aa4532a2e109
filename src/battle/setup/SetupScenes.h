/*
 * Declares the builders of the two fighter selection scenes and the call that registers them with
 * a scene manager.
 */
#pragma once

#include "engine/SceneManager.h"

namespace doodle::battle {

// "BattleLocalSelect" and "BattleRoyalCharaSelect".
void RegisterSetupScenes(engine::SceneManager& scenes);

void BuildBattleLocalSelectScene(engine::SceneContext& context);
void BuildBattleRoyalCharaSelectScene(engine::SceneContext& context);

}  // namespace doodle::battle
