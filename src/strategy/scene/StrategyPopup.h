#pragma once

#include "engine/Behaviour.h"
#include "engine/Geometry.h"

namespace doodle::strategy {

// A passing display on the field (a damage number, a bubble, a spark, a countdown): it pops in,
// drifts, fades out and removes itself.
class StrategyPopup : public engine::Behaviour {
 public:
  enum class Motion { Fall, Rise, Stay };

  // Adds the node under `parent`, centred on `at`; the caller fills it.
  static StrategyPopup& Spawn(engine::Node& parent, const char* name, engine::Vec2 at, engine::Vec2 size,
                              float lifeSeconds, Motion motion);

  float Age() const { return age_; }
  void Update(float dt) override;

 private:
  float age_ = 0;
  float life_ = 1;
  float speed_ = 0;
  Motion motion_ = Motion::Stay;
};

}  // namespace doodle::strategy
