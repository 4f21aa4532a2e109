#pragma once

#include <functional>

#include "shell/InterstitialAd.h"
#include "shell/RewardedAd.h"

namespace doodle::shell {

// The game's advertising controllers behind the screens' small interfaces.
class ControllerRewardedAd final : public RewardedAd {
 public:
  bool CanShowAd() const override;
  void ShowAd(std::function<void()> onRewarded) override;
};

class ControllerInterstitialAd final : public InterstitialAd {
 public:
  bool CanShowAd() const override;
  void ShowAd() override;
};

}  // namespace doodle::shell
