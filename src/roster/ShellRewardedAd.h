#pragma once

#include <functional>

#include "battle/RewardedAd.h"

namespace doodle::roster {

// The game's rewarded videos (the shell's controller) behind the widgets' small interface.
class ShellRewardedAd final : public battle::RewardedAd {
 public:
  bool CanShowAd() const override;
  void ShowAd(std::function<void()> onRewarded) override;
};

}  // namespace doodle::roster
