#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "battle/rules/BattleRules.h"
#include "battle/rules/BattleServices.h"
#include "engine/MainThreadQueue.h"
#include "shell/InterstitialAd.h"
#include "shell/RewardedAd.h"

namespace doodle::battle {

// What follows a finished duel on screen: the interstitial countdown and the rewarded video.
// The scene calls Start once with the result, Update every frame and ClickRewardVideo on the button.
class DuelAftermath {
 public:
  static constexpr int32_t kInterstitialDelaySeconds = 7;
  static constexpr int32_t kRewardCoins = 50;

  DuelAftermath(BattleServices& services, shell::InterstitialAd& interstitial, shell::RewardedAd& rewarded);
  DuelAftermath(const DuelAftermath&) = delete;
  DuelAftermath& operator=(const DuelAftermath&) = delete;

  void Start(const DuelResult& result);
  // Main thread, every frame: applies earned rewards, counts down, requests the interstitial once.
  void Update(int64_t nowTicks);
  void ClickRewardVideo();

  bool IsStarted() const { return started_; }
  // remainInterstitialAdStartTimeSecond: 7 … 0.
  const std::string& CountdownText() const { return countdownText_; }
  // remainInterstitialAdStartDisp, hidden once the interstitial is requested.
  bool CountdownShown() const { return countdownShown_; }
  bool InterstitialRequested() const { return interstitialRequested_; }
  bool RewardButtonShown() const { return rewardButtonShown_; }
  bool RewardButtonInteractable() const { return rewardButtonInteractable_; }
  bool MoreCoinShown() const { return moreCoinShown_; }

 private:
  void GrantReward();

  BattleServices& services_;
  shell::InterstitialAd& interstitial_;
  shell::RewardedAd& rewarded_;
  // The ad service may report a reward from its own thread; shared so a late report finds it.
  std::shared_ptr<engine::MainThreadQueue> rewards_ = std::make_shared<engine::MainThreadQueue>();

  bool started_ = false;
  int64_t finishTicks_ = 0;
  std::string countdownText_;
  bool countdownShown_ = false;
  bool interstitialScheduled_ = false;
  bool interstitialRequested_ = false;
  bool rewardButtonShown_ = false;
  bool rewardButtonInteractable_ = false;
  bool rewardGranted_ = false;
  bool moreCoinShown_ = false;
};

}  // namespace doodle::battle
