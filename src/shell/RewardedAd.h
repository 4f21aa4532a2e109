#pragma once

#include <functional>

namespace doodle::shell {

// A rewarded video as the screens see it: the advertising controller, or a test's stand-in.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual bool CanShowAd() const = 0;
  // `onRewarded` runs only when the reward is earned, possibly on another thread.
  virtual void ShowAd(std::function<void()> onRewarded) = 0;
};

}  // namespace doodle::shell
