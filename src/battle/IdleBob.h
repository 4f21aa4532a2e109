#pragma once

#include "engine/Behaviour.h"

namespace doodle::battle {

// Idle figures breathe: the node steps one UI pixel (4 canvas pixels) up and back.
class IdleBob : public engine::Behaviour {
 public:
  static constexpr float kStep = 4;
  static constexpr float kHalfPeriod = 0.5f;

  float baseY = 0;
  bool IsUp() const { return up_; }
  void Update(float dt) override;

 private:
  float clock_ = 0;
  bool up_ = false;
};

}  // namespace doodle::battle
