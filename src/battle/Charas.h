#pragma once

#include <functional>
#include <string>
#include <utility>

#include "battle/rules/CharasAnimation.h"
#include "core/Continuation.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"

namespace doodle::engine {
class Animator;
class Node;
}  // namespace doodle::engine

namespace doodle::battle {

using core::Continuation;

class BattleCameraManager;

// The stage animation driver. Each request fires the trigger named after its value and keeps one
// continuation, which runs once when that clip has played to its end. The continuation is emptied
// before it runs, so an end that lasts several frames continues once; an Invalid request follows
// the clip already running, or the next frame when none runs (or it already ended).
class Charas : public engine::Behaviour {
 public:
  struct Figures {
    engine::Node* figure1 = nullptr;
    engine::Node* figure2 = nullptr;
    engine::Vec2 home1;
    engine::Vec2 home2;
    // The special-move glow of each figure (alpha from the clips' p1fx / p2fx).
    engine::Node* effect1 = nullptr;
    engine::Node* effect2 = nullptr;
    // Where the figures may stand (stage coordinates): the clips' moves stop at its edges, so a
    // dodge never leaves the screen or slides under the meters. Empty: anywhere.
    engine::Rect arena;
  };

  void Init(std::function<void()> attackHit);
  // Called when a clip shows the struck figure getting out of the way ("Dodge" events).
  void SetOnDodge(std::function<void()> onDodge) { onDodge_ = std::move(onDodge); }
  bool IsInited() const { return isInited_; }
  void SetStage(engine::Animator& animator, BattleCameraManager* cameras, const Figures& figures);

  void animationAndCallback(CharasAnimation charasAnimation, Continuation callback);

  const Figures& StageFigures() const { return figures_; }
  CharasAnimation LastRequested() const { return charasAnimation_; }
  CharasAnimation Before() const { return before_; }
  bool HasPendingCallback() const { return static_cast<bool>(callback_); }
  int ImpactCount() const { return impactCount_; }

  // Forgets the continuation and the impact action (the scene is going away).
  void DropCallback();

  void AttackHit();
  void Update(float dt) override;
  void OnAnimationEvent(std::string_view name) override;

 private:
  void ApplyPose();
  void Continue();

  std::function<void()> attackHit_;
  std::function<void()> onDodge_;
  engine::Animator* animator_ = nullptr;
  BattleCameraManager* cameras_ = nullptr;
  Figures figures_;
  CharasAnimation charasAnimation_ = CharasAnimation::Invalid;
  CharasAnimation before_ = CharasAnimation::Invalid;
  Continuation callback_;
  // The trigger fired and not yet taken by the animator: the old clip's end is not this request's.
  std::string pendingTrigger_;
  // The clip whose end continues the request ("" for an Invalid request with nothing to follow).
  std::string awaitedClip_;
  bool continueNextFrame_ = false;
  bool endflg_ = false;
  bool isInited_ = false;
  int impactCount_ = 0;
};

}  // namespace doodle::battle
