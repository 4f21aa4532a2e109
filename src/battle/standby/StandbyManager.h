#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "shell/InterstitialAd.h"

namespace doodle::battle {

// The wait before every duel and battle royale. The pending battle and the moment the wait began
// live in the profile, so the countdown runs on wall-clock time and survives a restart.
class StandbyManager : public engine::Behaviour {
 public:
  static constexpr int32_t CoindesuguniButtonNeedsCoin = 50;
  static constexpr int32_t CoindeBannerDisableNeedsCoin = 20;

  explicit StandbyManager(std::shared_ptr<shell::InterstitialAd> interstitial)
      : interstitial_(std::move(interstitial)) {}

  void Start() override;
  void Update(float dt) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void CountdownStart();
  void AdStart();
  void BattleStartWithCoin();
  void GoToBattle();
  // The second coin offer: hides the banner strip for this wait.
  void BannerDisableWithCoin();
  // The opponent of an online duel in its like-and-report window.
  void OpenOpponentWindow();

  // Standby seconds left, negative once the wait is over; nullopt while no wait runs.
  std::optional<int64_t> RemainingSeconds() const;
  bool IsReady() const { return ready_; }

  engine::NodeRef countdownText, RemainTexts, StandByLabel, Coindesuguni, CoindesuguniButton, CoindeBannerDisable,
      CountdownStartButton, CountdownStartButtonText, BattleStartButton, motteiruCoinCount, AdOsusume, AdStartButton,
      BGCharaParent, versusText, uiParent, onlineCharaDetailButton, banner, errorText;

 private:
  void ShowReady();
  void Save();
  void RefreshCoins();

  void ShowOwedInterstitial();

  std::shared_ptr<shell::InterstitialAd> interstitial_;
  // The countdown's interstitial waits here until the ad has loaded, and is dropped once ready.
  bool interstitialOwed_ = false;
  bool ready_ = false;
  bool leaving_ = false;
  bool broken_ = false;
};

}  // namespace doodle::battle
