#pragma once

#include <functional>

namespace doodle::battle {

// The rewarded video offered after a duel (the scene adapts the advertising controller).
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual bool CanShowAd() const = 0;
  // `onRewarded` runs only when the reward is earned, possibly on another thread.
  virtual void ShowAd(std::function<void()> onRewarded) = 0;
};

}  // namespace doodle::battle
