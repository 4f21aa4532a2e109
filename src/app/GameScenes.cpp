#include "app/GameScenes.h"

#include "app/BootScene.h"
#include "battle/BattleScene.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine) {
  RegisterBootScene(engine.scenes());
  battle::RegisterBattleScene(engine.scenes());
}

}  // namespace doodle::app
