#pragma once

#include <functional>

#include "shell/AdBaseController.h"

namespace doodle::shell {

// Videos that pay the player. The reward callback runs on the main thread, once, and only when
// the video was watched to its end; closing early gives nothing.
class RewardedAdController : public AdBaseController {
 public:
  static bool CanShowAd();
  static void ShowAd(std::function<void()> callback);
  static void DestroyAd();
  static void LogResponseInfo();

  void Awake() override;

 private:
  friend class AdBaseController;
  static void Reset();
  static void LoadAd();

  static inline FullScreenAd ad_{"Rewarded ad",
                                 "Unexpected error: Rewarded load event fired with null ad and null error."};
};

}  // namespace doodle::shell
