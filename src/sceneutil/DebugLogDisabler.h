#pragma once

#include "engine/Behaviour.h"
#include "engine/Log.h"

namespace doodle::sceneutil {

// Release scenes carry this: no developer log line reaches the device log from then on.
class DebugLogDisabler : public engine::Behaviour {
 public:
  void Awake() override { engine::Log::SetEnabled(false); }
};

}  // namespace doodle::sceneutil
