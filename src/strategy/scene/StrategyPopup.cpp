/*
 * Runs short-lived display nodes whose look follows from their age. Spawn starts a node at scale
 * zero, and Update grows, moves and fades it each frame until its life is over and it destroys
 * itself.
 */
#include "strategy/scene/StrategyPopup.h"

#include <algorithm>

#include "engine/Node.h"

namespace doodle::strategy {

namespace {
constexpr float kPopSeconds = 0.12f;
constexpr float kFadeSeconds = 0.25f;
constexpr float kGravity = 900;
}  // namespace

StrategyPopup& StrategyPopup::Spawn(engine::Node& parent, const char* name, engine::Vec2 at, engine::Vec2 size,
                                    float lifeSeconds, Motion motion) {
  engine::Node& node = parent.AddChild(name);
  node.size = size;
  node.pivot = {0.5f, 0.5f};
  node.position = at;
  node.scale = {0, 0};
  StrategyPopup& popup = node.AddComponent<StrategyPopup>();
  popup.life_ = lifeSeconds;
  popup.motion_ = motion;
  // Negative y is up, so a Fall popup first climbs about 57 pixels and turns back after roughly
  // 0.36 seconds.
  popup.speed_ = motion == Motion::Fall ? -320.0f : motion == Motion::Rise ? -60.0f : 0.0f;
  return popup;
}

void StrategyPopup::Update(float dt) {
  age_ += dt;
  engine::Node& n = node();
  // Overshoots, then snaps to full size: 0.75 at 0.06 seconds, nearly 1.2 just before 0.12, then
  // 1.
  const float s = age_ < kPopSeconds ? 0.3f + 0.9f * age_ / kPopSeconds : 1.0f;
  n.scale = {s, s};
  if (motion_ == Motion::Fall) speed_ += kGravity * dt;
  n.position.y += speed_ * dt;
  n.alpha = std::clamp((life_ - age_) / kFadeSeconds, 0.0f, 1.0f);
  if (age_ >= life_) n.Destroy();
}

}  // namespace doodle::strategy
