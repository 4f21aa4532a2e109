/*
 * Steps a node between two heights; leftover time carries over, so long frames keep the rhythm.
 */
#include "battle/IdleBob.h"

#include "engine/Node.h"

namespace doodle::battle {

void IdleBob::Update(float dt) {
  clock_ += dt;
  while (clock_ >= kHalfPeriod) {
    clock_ -= kHalfPeriod;
    up_ = !up_;
  }
  node().position.y = baseY - (up_ ? kStep : 0);
}

}  // namespace doodle::battle
