#pragma once

#include "engine/Behaviour.h"

namespace doodle::sceneutil {

// A marker for objects drawn as a character's shadow; no behaviour of its own.
class Shadow : public engine::Behaviour {};

}  // namespace doodle::sceneutil
