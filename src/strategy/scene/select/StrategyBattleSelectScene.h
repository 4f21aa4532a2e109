#pragma once

#include <string_view>

#include "engine/SceneManager.h"

namespace doodle::strategy {

inline constexpr std::string_view kStrategyBattleSelectSceneName = "StrategyBattleSelect";

// The team screen: both pickers, the options, the battle button and both players' battle keys.
void BuildStrategyBattleSelectScene(engine::SceneContext& context);
void RegisterStrategyBattleSelectScene(engine::SceneManager& scenes);

}  // namespace doodle::strategy
