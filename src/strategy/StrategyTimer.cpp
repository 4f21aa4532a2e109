/*
 * Counts the remaining seconds down, stopping at 0, and rounds halves to even for display: 2.5
 * reads 2, 3.5 reads 4.
 */
#include "strategy/StrategyTimer.h"

#include <algorithm>

#include "core/Arithmetic.h"

namespace doodle::strategy {

void StrategyTimer::ElapsedTimeSecond(float deltaTime) {
  _remainTimeSecond = std::max(0.0f, _remainTimeSecond - deltaTime);
}

int32_t StrategyTimer::GetRemainTimeSecondInt() const {
  return core::RoundHalfEvenToInt32(static_cast<double>(_remainTimeSecond));
}

}  // namespace doodle::strategy
