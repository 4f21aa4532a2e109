/*
 * Gathers a result screen's coins and credits them to the profile on the way to the title. The
 * reward callback only raises the pending total; the title button adds that total to the profile,
 * saves it and changes the scene. videoWatched_ and paid_ keep either step from happening twice.
 */
#include "shell/ButtonsAndCoin.h"

#include "engine/Log.h"
#include "shell/RewardedAdController.h"
#include "shell/SceneChanger.h"
#include "shell/TitleManager.h"
#include "store/UserInfo.h"

namespace doodle::shell {

void ButtonsAndCoin::Start() {
  if (EarnRewardsDisp) EarnRewardsDisp->SetActive(false);
  if (RewardsVideoButton) RewardsVideoButton->node().SetActive(true);
}

void ButtonsAndCoin::Update(float) {
  if (RewardsVideoButton) RewardsVideoButton->interactable = !videoWatched_ && RewardedAdController::CanShowAd();
}

void ButtonsAndCoin::OnClickRewardsVideoButton() {
  if (videoWatched_) return;
  engine::NodeRef self = node().Ref();
  RewardedAdController::ShowAd([this, self] {
    // The reward can arrive after the node has died or the coins were paid; a total raised then
    // would never reach the profile.
    if (!self.Alive() || videoWatched_ || paid_) return;
    videoWatched_ = true;
    _gettingCoins += kVideoReward;
    if (RewardsVideoButton) RewardsVideoButton->node().SetActive(false);
    if (EarnRewardsDisp) EarnRewardsDisp->SetActive(true);
  });
}

void ButtonsAndCoin::OnClickGoToTitleButton() {
  // The screen pays once, however often the button is pressed before the scene changes.
  if (paid_) return;
  SceneChanger& changer = SceneChanger::Of(engine());
  if (changer.IsChanging()) return;
  auto profile = store::UserInfo::TryInstance();
  if (!profile) {
    // Without a profile the player can still leave the screen.
    engine::Log::Error("ButtonsAndCoin: the coins cannot be paid: " + profile.message());
    changer.GoToTitle();
    return;
  }
  paid_ = true;
  (*profile)->coinCount += _gettingCoins;
  TitleManager::SaveProfile("result coins");
  changer.GoToTitle();
}

}  // namespace doodle::shell
