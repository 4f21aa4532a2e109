#include "app/GameScenes.h"

#include "app/BootScene.h"

namespace doodle::app {

void RegisterGameScenes(engine::Engine& engine) { RegisterBootScene(engine.scenes()); }

}  // namespace doodle::app
