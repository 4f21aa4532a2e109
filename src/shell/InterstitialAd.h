#pragma once

namespace doodle::shell {

// The full-screen advertisement between screens as the screens see it.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void ShowAd() = 0;
};

}  // namespace doodle::shell
