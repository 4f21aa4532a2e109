#pragma once

#include <functional>
#include <string_view>

#include "engine/SceneManager.h"
#include "strategy/scene/end/StrategyBattleEndManager.h"

namespace doodle::strategy {

inline constexpr std::string_view kStrategyBattleEndSceneName = "StrategyBattleEnd";

using StrategyEndSource = std::function<StrategyEndSetup(engine::Engine&)>;

// Builds the end screen into `context`: the winner's background, the title, the winner's boss and
// members, the rain of losers, the notice and the buttons of both kinds of battle.
StrategyBattleEndManager& BuildStrategyBattleEndScene(engine::SceneContext& context, StrategyEndSetup setup);

void RegisterStrategyBattleEndScene(engine::SceneManager& scenes, StrategyEndSource source);
// On the scene flow: the StrategyBattle block, the game's advertisements, back to the team screen.
void RegisterStrategyBattleEndScene(engine::SceneManager& scenes);
// The setup the scene flow's block describes, with the game's advertising controllers.
StrategyEndSetup StrategyEndFromSceneFlow(engine::Engine& engine);

}  // namespace doodle::strategy
