#pragma once

#include <cstdint>

#include "core/Const.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Palette.h"

namespace doodle::battle {

// A damage number that pops up over the struck figure, falls and fades, then removes itself.
class DamagePopup : public engine::Behaviour {
 public:
  static constexpr float kPopSeconds = 0.15f;
  static constexpr float kLifeSeconds = 1.2f;

  // A new number under `parent`, centred on `at` (parent coordinates).
  static DamagePopup& Spawn(engine::Node& parent, engine::Vec2 at, int32_t damage, core::Const::DamageType type);
  static engine::Color ColorOf(core::Const::DamageType type);

  float Age() const { return age_; }
  void Update(float dt) override;

 private:
  engine::Vec2 start_;
  float age_ = 0;
  float fallSpeed_ = -420;
};

}  // namespace doodle::battle
