#include "battle/rules/DuelAftermath.h"

#include "engine/Clock.h"

namespace doodle::battle {

DuelAftermath::DuelAftermath(BattleServices& services, shell::InterstitialAd& interstitial, shell::RewardedAd& rewarded)
    : services_(services), interstitial_(interstitial), rewarded_(rewarded) {}

void DuelAftermath::Start(const DuelResult& result) {
  started_ = true;
  finishTicks_ = result.finishTicks;
  countdownText_ = std::to_string(kInterstitialDelaySeconds);
  countdownShown_ = true;
  rewardButtonShown_ = result.rewardVideoOffered;
}

void DuelAftermath::Update(int64_t nowTicks) {
  rewards_->Drain();
  if (!started_) return;
  const int64_t elapsedSeconds = (nowTicks - finishTicks_) / engine::kTicksPerSecond;
  const int64_t remain = kInterstitialDelaySeconds - elapsedSeconds;
  countdownText_ = remain < 0 ? "0" : std::to_string(remain);
  // Requested one frame after it fell due; the schedule is marked at once, so never twice.
  if (interstitialScheduled_ && !interstitialRequested_) {
    interstitialRequested_ = true;
    interstitial_.ShowAd();
    countdownShown_ = false;
  } else if (remain <= 0 && !interstitialScheduled_) {
    interstitialScheduled_ = true;
  }
  rewardButtonInteractable_ = rewarded_.CanShowAd();
}

void DuelAftermath::ClickRewardVideo() {
  if (!started_ || !rewardButtonShown_ || rewardGranted_) return;
  std::weak_ptr<engine::MainThreadQueue> queue = rewards_;
  rewarded_.ShowAd([queue, this] {
    // Only posted here: the queue is drained by this object's Update, on the main thread.
    if (auto q = queue.lock()) q->Post([this] { GrantReward(); });
  });
}

void DuelAftermath::GrantReward() {
  if (rewardGranted_) return;
  rewardGranted_ = true;
  rewardButtonShown_ = false;
  moreCoinShown_ = true;
  services_.AddCoins(kRewardCoins);
  services_.SaveProfile();
}

}  // namespace doodle::battle
