#pragma once

#include <cstdint>

#include "engine/Clock.h"
#include "shell/AdBaseController.h"

namespace doodle::shell {

// The advertisement shown when the game comes back to the foreground. One loaded more than four
// hours ago is too old: it is released and a fresh one requested.
class AppOpenAdController : public AdBaseController {
 public:
  static constexpr int64_t kTimeoutTicks = 4 * engine::kTicksPerHour;

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  // Shows the held advertisement unless one is on screen or the paint scene is active.
  void ShowAd();
  static void DestroyAd();
  static void LogResponseInfo();
  static bool IsShowing() { return _showing; }
  static bool HasAd() { return ad_.Held(); }

 private:
  friend class AdBaseController;
  static void Reset();
  static void LoadAd(const engine::Clock& clock);

  int64_t _timeout = kTimeoutTicks;
  static inline FullScreenAd ad_{"App open ad",
                                 "Unexpected error: App open ad load event fired with  null ad and null error."};
  static inline int64_t _expireTime = 0;
  static inline bool _showing = false;
  static inline bool initialized_ = false;
};

}  // namespace doodle::shell
