#pragma once

#include <functional>
#include <vector>

#include "engine/Behaviour.h"

namespace doodle::sceneutil {

// Fires the listeners bound in the scene; meant to be called from an animation event. Each
// component keeps its own listener list, so two relays on one object never fire each other's.
class AnimateAndCallback : public engine::Behaviour {
 public:
  std::vector<std::function<void()>> Event;

  void Invoke() {
    // A listener may add another; only the ones bound before this call run now.
    const auto listeners = Event;
    for (const auto& listener : listeners)
      if (listener) listener();
  }
  // An animation event named "Invoke" fires it too.
  void OnAnimationEvent(std::string_view name) override {
    if (name == "Invoke") Invoke();
  }
};

}  // namespace doodle::sceneutil
