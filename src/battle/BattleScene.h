#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "battle/BattleManager.h"
#include "engine/SceneManager.h"

namespace doodle::battle {

inline constexpr std::string_view kBattleSceneName = "Battle";

// What one load of the scene fights and where it leads.
struct BattleSceneSetup {
  BattleSceneParams params;
  BattleSceneHooks hooks;
};
using BattleSceneSource = std::function<BattleSceneSetup(engine::Engine&)>;

// Builds the battle scene into `context`: sky, stage with the two figures, meters, commentary and
// the end-of-duel objects. Returns its controller.
BattleManager& BuildBattleScene(engine::SceneContext& context, BattleSceneSetup setup);

// Registers "Battle", reading each load's fight from `source`.
void RegisterBattleScene(engine::SceneManager& scenes, BattleSceneSource source);
// Registers "Battle" on the scene flow: its Battle block, the title, the result screen and the ads.
void RegisterBattleScene(engine::SceneManager& scenes);

}  // namespace doodle::battle
