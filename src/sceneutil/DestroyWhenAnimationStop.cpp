/*
 * Watches up to two animators each frame and destroys a target node when either one reports that
 * it is done. Start settles which animators and which target are used, and a flag ends the
 * watching after the first hit.
 */
#include "sceneutil/DestroyWhenAnimationStop.h"

namespace doodle::sceneutil {

void DestroyWhenAnimationStop::Start() {
  if (useOwnAnimators) {
    // Fills only the pointers left null, so both may end up on the same animator.
    if (!animation) animation = node().GetComponent<engine::Animator>();
    if (!animator) animator = node().GetComponent<engine::Animator>();
  }
  // Kept as a weak reference, since the target may be another object that is destroyed first.
  target_ = (destroyTarget ? *destroyTarget : node()).Ref();
}

void DestroyWhenAnimationStop::Update(float) {
  if (destroyed_) return;
  // An animator that is not yet playing at the first Update counts as stopped, so it has to be
  // started before then.
  if (animation && !animation->IsPlaying()) DestroyTarget();
  if (!destroyed_ && animator && animator->NormalizedTime() >= 1) DestroyTarget();
}

// Both checks may hold in one frame; the target goes once.
void DestroyWhenAnimationStop::DestroyTarget() {
  destroyed_ = true;
  if (engine::Node* target = target_.Get(); target && !target->IsDestroyPending()) target->Destroy();
}

}  // namespace doodle::sceneutil
