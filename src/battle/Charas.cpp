/*
 * Plays the requested stage clips and runs the stored continuation when the awaited clip ends. A
 * request sets a trigger on the animator; Update then waits until the trigger is taken and the
 * clip of that name has reached its end. In the same update the clip's values are copied to the
 * two figures. Events inside the clips go out to the impact action, the dodge hook or the cameras.
 * SetStage has to come first for clips to play; without an animator a request simply continues at
 * the next update.
 */
#include "battle/Charas.h"

#include <algorithm>
#include <utility>

#include "battle/BattleCameras.h"
#include "battle/StageClips.h"
#include "engine/Animator.h"
#include "engine/Node.h"

namespace doodle::battle {

namespace {

// The figure's position (its pivot) moved so that its unrotated rect lies inside `arena`.
engine::Vec2 Inside(const engine::Rect& arena, const engine::Node& figure, engine::Vec2 position) {
  // An empty arena means no limits.
  if (arena.width <= 0 || arena.height <= 0) return position;
  const float left = position.x - figure.pivot.x * figure.size.x;
  const float top = position.y - figure.pivot.y * figure.size.y;
  // With pivot 0.5, size 300 and x = 100 the left edge is -50; an arena starting at 32 moves the
  // figure by 82, to 182. The max keeps clamp's bounds in order when the arena is narrower than
  // the figure.
  const float x = std::clamp(left, arena.x, std::max(arena.x, arena.Right() - figure.size.x));
  const float y = std::clamp(top, arena.y, std::max(arena.y, arena.Bottom() - figure.size.y));
  return {position.x + (x - left), position.y + (y - top)};
}

}  // namespace

void Charas::Init(std::function<void()> attackHit) {
  attackHit_ = std::move(attackHit);
  isInited_ = true;
}

void Charas::SetStage(engine::Animator& animator, BattleCameraManager* cameras, const Figures& figures) {
  animator_ = &animator;
  cameras_ = cameras;
  figures_ = figures;
}

void Charas::animationAndCallback(CharasAnimation charasAnimation, Continuation callback) {
  charasAnimation_ = charasAnimation;
  // Replaces a continuation still waiting, which then does not run.
  callback_ = std::move(callback);
  continueNextFrame_ = false;
  pendingTrigger_.clear();
  if (!animator_) {
    // Left to the next Update, so the caller's code finishes before the continuation starts.
    continueNextFrame_ = true;
    return;
  }
  if (charasAnimation == CharasAnimation::Invalid) {
    const bool running = animator_->IsPlaying() && animator_->NormalizedTime() < 1;
    if (running)
      awaitedClip_ = animator_->CurrentClip();
    else
      continueNextFrame_ = true;
    return;
  }
  // One trigger at a time: a stale one would switch clips later by itself.
  for (int value = 1; value <= static_cast<int>(CharasAnimation::BWin); ++value)
    animator_->ResetTrigger(ToString(static_cast<CharasAnimation>(value)));
  pendingTrigger_ = std::string(ToString(charasAnimation));
  // Trigger and clip share one name, so the end of the previous clip is not taken for this one's.
  awaitedClip_ = pendingTrigger_;
  animator_->SetTrigger(pendingTrigger_);
  // Not reached by Invalid requests, so this keeps the last real clip while charasAnimation_ also
  // records Invalid.
  before_ = charasAnimation;
}

void Charas::Continue() {
  // Emptied first: what it runs may make the next request, which stores its own continuation.
  Continuation callback = std::move(callback_);
  callback();
}

void Charas::Update(float) {
  // Comes first, so the figures stand in the clip's current pose when a continuation runs.
  ApplyPose();
  if (!animator_) {
    // The flag is cleared before the call, because the continuation may make a request that sets
    // it again.
    if (std::exchange(continueNextFrame_, false)) Continue();
    return;
  }
  if (continueNextFrame_) {
    continueNextFrame_ = false;
    endflg_ = true;
    Continue();
    return;
  }
  if (!pendingTrigger_.empty()) {
    // Until the animator takes the trigger, its clip and time still belong to the old request.
    if (animator_->IsTriggerSet(pendingTrigger_)) return;
    pendingTrigger_.clear();
  }
  const bool ended =
      animator_->NormalizedTime() >= 1 && (awaitedClip_.empty() || animator_->CurrentClip() == awaitedClip_);
  if (!ended) {
    // Back in the middle of a clip, so the next end counts again.
    endflg_ = false;
    return;
  }
  // A finished clip stays at its end for many frames; only the first of them continues.
  if (endflg_) return;
  endflg_ = true;
  Continue();
}

void Charas::ApplyPose() {
  if (!animator_) return;
  auto place = [this](engine::Node* figure, engine::Vec2 home, std::string_view prefix, engine::Node* effect) {
    if (!figure) return;
    const std::string p(prefix);
    figure->position =
        Inside(figures_.arena, *figure, {home.x + animator_->Value(p + "x"), home.y + animator_->Value(p + "y")});
    figure->rotation = animator_->Value(p + "rot");
    if (effect) {
      // One value drives both: at 0 the glow is switched off, above 0 it is also the alpha.
      const float glow = animator_->Value(p + "fx");
      effect->SetActive(glow > 0);
      effect->alpha = glow;
    }
  };
  place(figures_.figure1, figures_.home1, "p1", figures_.effect1);
  place(figures_.figure2, figures_.home2, "p2", figures_.effect2);
}

void Charas::DropCallback() {
  // The dodge hook goes too, since it points into the presentation. Animator and figures stay, so
  // poses are still applied.
  callback_ = Continuation{};
  attackHit_ = nullptr;
  onDodge_ = nullptr;
  continueNextFrame_ = false;
}

void Charas::AttackHit() {
  // Counted even when no impact action is set.
  ++impactCount_;
  if (attackHit_) attackHit_();
}

void Charas::OnAnimationEvent(std::string_view name) {
  if (name == StageClips::kAttackHit) {
    AttackHit();
    return;
  }
  if (name == StageClips::kDodge) {
    if (onDodge_) onDodge_();
    return;
  }
  // Hits and dodges are handled above, so they work without cameras.
  if (!cameras_) return;
  if (name == StageClips::kCameraTrackPlayer01) cameras_->trackP01();
  if (name == StageClips::kCameraTrackPlayer02) cameras_->trackP02();
  if (name == StageClips::kCameraTrackPlayer01AndPlayer02) cameras_->trackP01AndP02();
  if (name == StageClips::kCameraTrackPlayer01OrPlayer02) cameras_->trackP01OrP02();
  if (name == StageClips::kCameraP01Win) cameras_->P01Win();
  if (name == StageClips::kCameraP02Win) cameras_->P02Win();
}

}  // namespace doodle::battle
