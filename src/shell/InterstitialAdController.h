#pragma once

#include "shell/AdBaseController.h"

namespace doodle::shell {

// Full-screen advertisements between screens. A closed, failed or expired one is released and
// the next one requested at once, so the kind never stays empty.
class InterstitialAdController : public AdBaseController {
 public:
  static bool CanShowAd();
  static void ShowAd();
  static void LogResponseInfo();
  static void DestroyAd();

  void Awake() override;

 private:
  friend class AdBaseController;
  static void Reset();
  static void LoadAd();

  static inline FullScreenAd ad_{"Interstitial ad",
                                 "Unexpected error: Interstitial load event fired with null ad and null error."};
};

}  // namespace doodle::shell
