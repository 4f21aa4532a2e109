/*
 * Registers the battle scene with a source that returns a default setup.
 */
#include "battle/BattleScene.h"

namespace doodle::battle {

void RegisterBattleScene(engine::SceneManager& scenes) {
  RegisterBattleScene(scenes, [](engine::Engine&) { return BattleSceneSetup{}; });
}

}  // namespace doodle::battle
