#pragma once

#include <string>

#include "engine/Animator.h"
#include "engine/Behaviour.h"

namespace doodle::sceneutil {

// Keeps an animation running: plays it when the scene starts and again whenever it has stopped.
class AnimationAutoPlay : public engine::Behaviour {
 public:
  // Defaults to the animator on the same object.
  engine::Animator* animation = nullptr;
  // Empty: the animator's default clip.
  std::string clip;

  void Start() override;
  void Update(float dt) override;

 private:
  void Play();
};

}  // namespace doodle::sceneutil
