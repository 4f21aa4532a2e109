#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::shell {

// A blocking object that goes away on the 21st count.
class TheSameRewardAdBlocker : public engine::Behaviour {
 public:
  static constexpr int kCountsToRemove = 20;
  void CountUp() {
    if (count_ >= kCountsToRemove) node().Destroy();
    ++count_;
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace doodle::shell
