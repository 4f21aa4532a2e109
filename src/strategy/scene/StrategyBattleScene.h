#pragma once

#include <functional>
#include <string_view>

#include "engine/SceneManager.h"
#include "strategy/scene/StrategyBattleManager.h"

namespace doodle::strategy {

inline constexpr std::string_view kStrategyBattleSceneName = "StrategyBattle";

using StrategySceneSource = std::function<StrategySceneSetup(engine::Engine&)>;

// Builds the battle into `context`: sky, ground, castles, the lane, both sides' controls, the timer,
// the speed and pause buttons. A setup whose teams cannot fight gets a screen saying why, and null.
StrategyBattleManager* BuildStrategyBattleScene(engine::SceneContext& context, StrategySceneSetup setup);

void RegisterStrategyBattleScene(engine::SceneManager& scenes, StrategySceneSource source);
// On the scene flow: the StrategyBattle block, the sample teams without one, the title after.
void RegisterStrategyBattleScene(engine::SceneManager& scenes);

}  // namespace doodle::strategy
