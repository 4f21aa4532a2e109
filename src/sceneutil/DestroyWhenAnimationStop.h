#pragma once

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::sceneutil {

// Removes an object once its one-shot animation has played: when `animation` is no longer
// playing, or when `animator` has played its current clip through once.
class DestroyWhenAnimationStop : public engine::Behaviour {
 public:
  engine::Animator* animation = nullptr;
  engine::Animator* animator = nullptr;
  // Defaults to this component's own object.
  engine::Node* destroyTarget = nullptr;
  // Without a scene reference the animators on the same object are used.
  bool useOwnAnimators = true;

  void Start() override;
  void Update(float dt) override;
  bool HasDestroyed() const { return destroyed_; }

 private:
  void DestroyTarget();
  engine::NodeRef target_;
  bool destroyed_ = false;
};

}  // namespace doodle::sceneutil
