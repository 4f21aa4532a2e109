/*
 * Shows a damage number over a struck figure and removes it again. Spawn builds a text node at
 * scale zero, and Update then drives everything from the popup's age: a short pop, a ballistic
 * arc, a fade and finally the node's destruction, so the reference Spawn returns must not be used
 * past kLifeSeconds.
 */
#include "battle/DamagePopup.h"

#include <algorithm>
#include <string>

#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace doodle::battle {

namespace palette = engine::palette;
using DamageType = core::Const::DamageType;

namespace {
constexpr float kWidth = 240;
constexpr float kHeight = 64;
constexpr float kGravity = 1400;
}  // namespace

engine::Color DamagePopup::ColorOf(DamageType type) {
  switch (type) {
    case DamageType::Batsugun: return palette::Fire;
    case DamageType::Imaichi: return palette::Sky;
    default: return palette::White;
  }
}

DamagePopup& DamagePopup::Spawn(engine::Node& parent, engine::Vec2 at, int32_t damage, DamageType type) {
  engine::Node& node = parent.AddChild("DamagePopup");
  node.size = {kWidth, kHeight};
  node.pivot = {0.5f, 0.5f};
  node.position = at;
  node.scale = {0, 0};
  auto& text = node.AddComponent<engine::ui::Text>(std::to_string(damage), 64);
  text.color = ColorOf(type);
  text.shadow = true;
  text.wrap = false;
  DamagePopup& popup = node.AddComponent<DamagePopup>();
  popup.start_ = at;
  return popup;
}

void DamagePopup::Update(float dt) {
  age_ += dt;
  engine::Node& n = node();
  if (age_ < kPopSeconds) {
    // Pops: grows past its size, then settles.
    const float t = age_ / kPopSeconds;
    // Peaks at 1.3 when t is 0.7, then comes back to 1 at t = 1.
    const float s = t < 0.7f ? t / 0.7f * 1.3f : 1.3f - (t - 0.7f) / 0.3f * 0.3f;
    n.scale = {s, s};
  } else {
    n.scale = {1, 1};
    // fallSpeed_ begins at -420, so the number climbs for 0.3 s before gravity pulls it down.
    fallSpeed_ += kGravity * dt;
    n.position.y += fallSpeed_ * dt;
  }
  n.alpha = std::clamp((kLifeSeconds - age_) / 0.3f, 0.0f, 1.0f);
  if (age_ >= kLifeSeconds) n.Destroy();
}

}  // namespace doodle::battle
