#pragma once

#include "shell/AdBaseController.h"

namespace doodle::shell {

// The strip at the bottom of the screen. The view survives scene changes; each scene that has a
// banner controller shows it again.
class BannerAdController : public AdBaseController {
 public:
  static void Show();
  static void Hide();
  static bool IsVisible();
  static void LogResponseInfo();

  void Start() override;
  void OnDestroy() override;
  void Awake() override;

 private:
  friend class AdBaseController;
  static void Reset();
  static void LoadAd();
  static void CreateBannerView();

  static inline std::shared_ptr<BannerView> view_;
  static inline bool initialized_ = false;
  static inline int liveControllers_ = 0;
};

}  // namespace doodle::shell
