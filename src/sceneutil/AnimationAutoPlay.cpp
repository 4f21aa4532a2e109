/*
 * Starts an animator's clip and polls it every frame, playing the clip again once it has stopped.
 * With no animator set and none on the node, both steps do nothing.
 */
#include "sceneutil/AnimationAutoPlay.h"

#include "engine/Node.h"

namespace doodle::sceneutil {

void AnimationAutoPlay::Start() {
  if (!animation) animation = node().GetComponent<engine::Animator>();
  Play();
}

void AnimationAutoPlay::Update(float) {
  if (animation && !animation->IsPlaying()) Play();
}

void AnimationAutoPlay::Play() {
  if (!animation) return;
  // Looked up on each play, so a changed `clip` takes effect at the next restart. If both names
  // are empty, nothing is played.
  const std::string& name = clip.empty() ? animation->defaultClip : clip;
  if (!name.empty()) animation->Play(name);
}

}  // namespace doodle::sceneutil
