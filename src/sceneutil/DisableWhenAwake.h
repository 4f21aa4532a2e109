#pragma once

#include "engine/Behaviour.h"

namespace doodle::sceneutil {

// A marker: the scene's controller hides every object that carries it when the scene starts.
class DisableWhenAwake : public engine::Behaviour {};

}  // namespace doodle::sceneutil
