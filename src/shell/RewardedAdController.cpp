/*
 * Keeps one rewarded advertisement in the static ad_ and passes its reward on. Awake initializes
 * the holder, or loads directly if that was done before, and LoadAd destroys the ad it holds
 * before requesting the next.
 */
#include "shell/RewardedAdController.h"

#include <atomic>

#include "engine/Log.h"

namespace doodle::shell {

using engine::Log;

void RewardedAdController::Reset() { ad_.Reset(); }

void RewardedAdController::Awake() {
  if (!Service()) return;
  if (!ad_.Initialized())
    ad_.Initialize(LoadAd);
  else
    LoadAd();
}

bool RewardedAdController::CanShowAd() { return ad_.CanShow(); }

void RewardedAdController::ShowAd(std::function<void()> callback) {
  if (!CanShowAd()) {
    Log::Error("Rewarded ad is not ready yet.");
    return;
  }
  // A service that reports the reward twice still pays once.
  auto paid = std::make_shared<std::atomic<bool>>(false);
  ad_.Ad().Show([paid, callback = std::move(callback)] {
    // exchange returns the earlier value: false on the first report, which goes on to post the
    // callback, true on a second, which stops here.
    if (paid->exchange(true)) return;
    Post([callback] {
      if (callback) callback();
    });
  });
}

void RewardedAdController::DestroyAd() {
  if (!ad_.Held()) return;
  Log::Message("Destroying rewarded ad.");
  ad_.Destroy();
}

void RewardedAdController::LogResponseInfo() { ad_.LogResponseInfo(); }

void RewardedAdController::LoadAd() {
  if (!Service()) return;
  Log::Message("Loading rewarded ad.");
  DestroyAd();
  ad_.Load(AdKind::Rewarded, UnitIds().rewarded, {.failedToOpen = LoadAd});
}

}  // namespace doodle::shell
