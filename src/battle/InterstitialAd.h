#pragma once

namespace doodle::battle {

// The interstitial advertisement after a duel (the scene adapts the advertising controller).
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void ShowAd() = 0;
};

}  // namespace doodle::battle
