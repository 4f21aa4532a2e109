#include "battle/standby/StandbyManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/standby/BattleStandByBGChara.h"
#include "core/Const.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "roster/RateWindow.h"
#include "roster/RosterUi.h"
#include "shell/SceneChanger.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::battle {

namespace rosterui = roster::rosterui;
using core::Const;
using store::UserInfo;

void StandbyManager::Start() {
  auto loaded = UserInfo::TryInstance();
  if (!loaded) {
    engine::Log::Error("standby: the profile cannot be read: " + loaded.message());
    broken_ = true;
    rosterui::SetActive(errorText, true);
    return;
  }
  UserInfo& profile = **loaded;

  // Empty entries go first; a wait without two fighters cannot become a battle.
  auto& standby = profile.StandbyCharactors;
  if (standby) std::erase(*standby, nullptr);
  if (!standby || standby->size() < 2 || profile.StandbyBattleType == Const::BattleType::Invalid) {
    engine::Log::Warning("standby: no pending battle to wait for; back to the title");
    profile.StandbyCharactors.reset();
    profile.battleStandbyStartTicks = 0;
    Save();
    broken_ = true;
    for (auto* ref :
         {&RemainTexts, &CountdownStartButton, &Coindesuguni, &CoindeBannerDisable, &AdOsusume, &versusText})
      rosterui::SetActive(*ref, false);
    rosterui::SetActive(errorText, true);
    return;
  }
  // A rate list that does not match the fighters is padded with the default rating.
  auto& rates = profile.StandbyCharactorRates;
  if (!rates) rates.emplace();
  rates->resize(standby->size(), store::Repository::DefaultRate);

  if (engine::Node* parent = BGCharaParent.Get()) {
    size_t count = standby->size();
    for (size_t i = 0; i < count; ++i) {
      (*standby)[i]->Init();
      BattleStandByBGChara::Create(*parent, static_cast<int>(i), static_cast<int>(count)).Init((*standby)[i]);
    }
  }

  rosterui::SetActive(versusText, standby->size() == 2);

  if (profile.battleStandbyStartTicks > 0) {
    rosterui::SetActive(CountdownStartButton, false);
    rosterui::SetActive(AdOsusume, true);
  }
  // Decided once, when the screen starts.
  rosterui::SetInteractable(CoindesuguniButton, profile.coinCount >= CoindesuguniButtonNeedsCoin);
  rosterui::SetInteractable(CoindeBannerDisable, profile.coinCount >= CoindeBannerDisableNeedsCoin);
  RefreshCoins();
  rosterui::SetText(countdownText, std::to_string(Const::standbyTimeSecond));

  const bool online = profile.StandbyBattleType == Const::BattleType::VsOnline;
  rosterui::SetActive(onlineCharaDetailButton, online);

  CountdownStart();
}

void StandbyManager::CountdownStart() {
  if (broken_) return;
  rosterui::SetActive(CountdownStartButton, false);
  UserInfo& profile = UserInfo::Instance();
  if (profile.battleStandbyStartTicks <= 0) profile.battleStandbyStartTicks = engine().clock().NowTicks();
  Save();
  // The house interstitial loads a few frames after the scene: show it as soon as it is ready.
  interstitialOwed_ = interstitial_ != nullptr;
  ShowOwedInterstitial();
  rosterui::SetActive(AdOsusume, true);
}

std::optional<int64_t> StandbyManager::RemainingSeconds() const {
  auto profile = UserInfo::TryInstance();
  if (!profile || (*profile)->battleStandbyStartTicks <= 0) return std::nullopt;
  int64_t elapsed = (engine().clock().NowTicks() - (*profile)->battleStandbyStartTicks) / engine::kTicksPerSecond;
  return Const::standbyTimeSecond - elapsed;
}

void StandbyManager::ShowOwedInterstitial() {
  if (!interstitialOwed_ || ready_ || !interstitial_->CanShowAd()) return;
  interstitialOwed_ = false;
  interstitial_->ShowAd();
}

void StandbyManager::Update(float) {
  rosterui::SetInteractable(AdStartButton, interstitial_ && interstitial_->CanShowAd());
  if (broken_ || leaving_) return;
  ShowOwedInterstitial();
  std::optional<int64_t> remaining = RemainingSeconds();
  if (!remaining) return;
  rosterui::SetText(countdownText, std::to_string(std::max<int64_t>(*remaining, 0)));
  if (*remaining < 0 && !ready_) ShowReady();
}

void StandbyManager::ShowReady() {
  ready_ = true;
  rosterui::SetActive(BattleStartButton, true);
  for (auto* ref : {&RemainTexts, &Coindesuguni, &StandByLabel, &AdOsusume}) rosterui::SetActive(*ref, false);
  // Once, when the wait turns ready: not every frame.
  Save();
}

void StandbyManager::AdStart() {
  if (interstitial_ && interstitial_->CanShowAd()) interstitial_->ShowAd();
}

void StandbyManager::BattleStartWithCoin() {
  if (broken_ || leaving_ || shell::SceneChanger::Of(engine()).IsChanging()) return;
  UserInfo& profile = UserInfo::Instance();
  // The price is checked again when it is paid: never below zero.
  if (profile.coinCount < CoindesuguniButtonNeedsCoin) {
    rosterui::SetInteractable(CoindesuguniButton, false);
    return;
  }
  profile.coinCount -= CoindesuguniButtonNeedsCoin;
  Save();
  GoToBattle();
}

void StandbyManager::BannerDisableWithCoin() {
  if (broken_ || leaving_) return;
  UserInfo& profile = UserInfo::Instance();
  if (profile.coinCount < CoindeBannerDisableNeedsCoin) {
    rosterui::SetInteractable(CoindeBannerDisable, false);
    return;
  }
  profile.coinCount -= CoindeBannerDisableNeedsCoin;
  Save();
  rosterui::SetActive(banner, false);
  rosterui::SetInteractable(CoindeBannerDisable, false);
  rosterui::SetActive(CoindeBannerDisable, false);
  rosterui::SetInteractable(CoindesuguniButton, profile.coinCount >= CoindesuguniButtonNeedsCoin);
  RefreshCoins();
}

void StandbyManager::GoToBattle() {
  if (broken_ || leaving_) return;
  UserInfo& profile = UserInfo::Instance();
  std::vector<core::CharactorPtr> fighters = profile.StandbyCharactors.value_or(std::vector<core::CharactorPtr>{});
  std::vector<int32_t> rates = profile.StandbyCharactorRates.value_or(std::vector<int32_t>{});
  if (!shell::SceneChanger::Of(engine()).GoToBattle(profile.StandbyBattleType, std::move(fighters), std::move(rates)))
    return;
  leaving_ = true;
  profile.battleStandbyStartTicks = 0;
  profile.StandbyCharactors.reset();
  Save();
}

void StandbyManager::OpenOpponentWindow() {
  auto profile = UserInfo::TryInstance();
  if (!profile || (*profile)->StandbyBattleType != Const::BattleType::VsOnline || !(*profile)->StandbyCharactors ||
      (*profile)->StandbyCharactors->size() < 2)
    return;
  engine::Node* parent = uiParent.Get();
  if (!parent) return;
  // One window at a time, even for a click that arrives in the frame the window opens.
  if (engine::Node* open = parent->FindChild("RateWindow"); open && !open->IsDestroyPending()) return;
  // The player's fighter is first, the opponent found online second.
  roster::RateWindow::Show(*parent, (*(*profile)->StandbyCharactors)[1]);
}

void StandbyManager::OnApplicationPause(bool) { Save(); }

void StandbyManager::OnApplicationQuit() { Save(); }

void StandbyManager::Save() {
  if (Status saved = UserInfo::Save(); !saved)
    engine::Log::Error("standby: the profile was not saved: " + saved.message());
}

void StandbyManager::RefreshCoins() {
  auto profile = UserInfo::TryInstance();
  if (profile) rosterui::SetText(motteiruCoinCount, std::to_string((*profile)->coinCount));
}

}  // namespace doodle::battle
