/*
 * Forwards the calls of the screens' ad interfaces to the static functions of the rewarded and
 * interstitial controllers, so these classes hold no state and screens can depend on the
 * interfaces alone.
 */
#include "shell/ControllerAds.h"

#include <utility>

#include "shell/InterstitialAdController.h"
#include "shell/RewardedAdController.h"

namespace doodle::shell {

bool ControllerRewardedAd::CanShowAd() const { return RewardedAdController::CanShowAd(); }
void ControllerRewardedAd::ShowAd(std::function<void()> onRewarded) {
  RewardedAdController::ShowAd(std::move(onRewarded));
}

bool ControllerInterstitialAd::CanShowAd() const { return InterstitialAdController::CanShowAd(); }
void ControllerInterstitialAd::ShowAd() { InterstitialAdController::ShowAd(); }

}  // namespace doodle::shell
