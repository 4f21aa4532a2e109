/*
 * Forwards both calls to the static functions of the shell's RewardedAdController and keeps no
 * state of its own.
 */
#include "roster/ShellRewardedAd.h"

#include <utility>

#include "shell/RewardedAdController.h"

namespace doodle::roster {

bool ShellRewardedAd::CanShowAd() const { return shell::RewardedAdController::CanShowAd(); }
void ShellRewardedAd::ShowAd(std::function<void()> onRewarded) {
  shell::RewardedAdController::ShowAd(std::move(onRewarded));
}

}  // namespace doodle::roster
