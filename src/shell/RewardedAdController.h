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
  static void Attach(LoadedAd& ad);

  static inline std::shared_ptr<LoadedAd> ad_;
  static inline uint64_t request_ = 0;
  static inline bool initialized_ = false;
};

}  // namespace doodle::shell
