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
  static void Attach(LoadedAd& ad);

  static inline std::shared_ptr<LoadedAd> ad_;
  static inline uint64_t request_ = 0;
  static inline bool initialized_ = false;
};

}  // namespace doodle::shell
