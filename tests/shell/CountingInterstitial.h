#pragma once

#include "shell/InterstitialAd.h"

namespace doodle::shell::testing {

// Counts what a screen asks of its interstitial; ready unless a test says otherwise.
class CountingInterstitial final : public InterstitialAd {
 public:
  bool CanShowAd() const override { return canShow; }
  void ShowAd() override { ++shown; }
  bool canShow = true;
  int shown = 0;
};

}  // namespace doodle::shell::testing
