/*
 * Runs the waiting screen between choosing fighters and the battle. Start checks the pending
 * battle in the user profile, fills the screen and calls CountdownStart, which stamps the start
 * time if none is set. Update works out the remaining seconds from that stamp and calls ShowReady
 * once they fall below zero. GoToBattle, reached from its button or through BattleStartWithCoin,
 * hands the fighters to the scene changer and clears the pending battle. The flags broken_ and
 * leaving_ stop these steps after a failed start or a departure.
 */
#include "battle/standby/StandbyManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/standby/BattleStandByBGChara.h"
#include "core/Const.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "sceneutil/Layout.h"
#include "shell/RateWindow.h"
#include "shell/SceneChanger.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
using core::Const;
using store::UserInfo;

void StandbyManager::Start() {
  auto loaded = UserInfo::TryInstance();
  if (!loaded) {
    engine::Log::Error("standby: the profile cannot be read: " + loaded.message());
    // From here on Update stops before the countdown, and CountdownStart, both coin purchases and
    // GoToBattle return at once.
    broken_ = true;
    layout::SetActive(errorText, true);
    return;
  }
  UserInfo& profile = **loaded;

  // Empty entries go first; a wait without two fighters cannot become a battle.
  auto& standby = profile.StandbyCharactors;
  if (standby) std::erase(*standby, nullptr);
  if (!standby || standby->size() < 2 || profile.StandbyBattleType == Const::BattleType::Invalid) {
    engine::Log::Warning("standby: no pending battle to wait for; back to the title");
    profile.StandbyCharactors.reset();
    // The stamp has to go with the fighters: CountdownStart keeps a positive one, so a later
    // battle would inherit this wait.
    profile.battleStandbyStartTicks = 0;
    Save();
    broken_ = true;
    for (auto* ref :
         {&RemainTexts, &CountdownStartButton, &Coindesuguni, &CoindeBannerDisable, &AdOsusume, &versusText})
      layout::SetActive(*ref, false);
    layout::SetActive(errorText, true);
    return;
  }
  // A rate list that does not match the fighters is padded with the default rating.
  auto& rates = profile.StandbyCharactorRates;
  if (!rates) rates.emplace();
  // A list that is too long is cut as well: three rates for two fighters lose the last one.
  rates->resize(standby->size(), store::Repository::DefaultRate);

  if (engine::Node* parent = BGCharaParent.Get()) {
    size_t count = standby->size();
    // Null entries were erased above, so each fighter can be dereferenced here.
    for (size_t i = 0; i < count; ++i) {
      (*standby)[i]->Init();
      BattleStandByBGChara::Create(*parent, static_cast<int>(i), static_cast<int>(count)).Init((*standby)[i]);
    }
  }

  layout::SetActive(versusText, standby->size() == 2);

  // A positive stamp means that the wait had already begun before this screen started.
  if (profile.battleStandbyStartTicks > 0) {
    layout::SetActive(CountdownStartButton, false);
    layout::SetActive(AdOsusume, true);
  }
  // Decided once, when the screen starts.
  layout::SetInteractable(CoindesuguniButton, profile.coinCount >= CoindesuguniButtonNeedsCoin);
  layout::SetInteractable(CoindeBannerDisable, profile.coinCount >= CoindeBannerDisableNeedsCoin);
  RefreshCoins();
  // Shows the full wait until Update writes the seconds really left.
  layout::SetText(countdownText, std::to_string(Const::standbyTimeSecond));

  const bool online = profile.StandbyBattleType == Const::BattleType::VsOnline;
  layout::SetActive(onlineCharaDetailButton, online);

  // The wait begins by itself; the player does not have to press the start button.
  CountdownStart();
}

void StandbyManager::CountdownStart() {
  if (broken_) return;
  layout::SetActive(CountdownStartButton, false);
  UserInfo& profile = UserInfo::Instance();
  // A running stamp is kept, so reopening the screen does not restart the wait.
  if (profile.battleStandbyStartTicks <= 0) profile.battleStandbyStartTicks = engine().clock().NowTicks();
  Save();
  // The house interstitial loads a few frames after the scene: show it as soon as it is ready.
  interstitialOwed_ = interstitial_ != nullptr;
  ShowOwedInterstitial();
  layout::SetActive(AdOsusume, true);
}

std::optional<int64_t> StandbyManager::RemainingSeconds() const {
  auto profile = UserInfo::TryInstance();
  if (!profile || (*profile)->battleStandbyStartTicks <= 0) return std::nullopt;
  // Integer division drops the fraction. With a wait of 30 seconds, 30.9 elapsed seconds still
  // give 0, and 31 give -1.
  int64_t elapsed = (engine().clock().NowTicks() - (*profile)->battleStandbyStartTicks) / engine::kTicksPerSecond;
  return Const::standbyTimeSecond - elapsed;
}

void StandbyManager::ShowOwedInterstitial() {
  // interstitialOwed_ is set only when interstitial_ exists, which is why the pointer is not
  // tested here. It is cleared before showing, so one countdown start shows the ad at most once.
  if (!interstitialOwed_ || ready_ || !interstitial_->CanShowAd()) return;
  interstitialOwed_ = false;
  interstitial_->ShowAd();
}

void StandbyManager::Update(float) {
  // Follows the ad's state every frame, even on a broken screen, and stays disabled without an
  // interstitial.
  layout::SetInteractable(AdStartButton, interstitial_ && interstitial_->CanShowAd());
  if (broken_ || leaving_) return;
  ShowOwedInterstitial();
  std::optional<int64_t> remaining = RemainingSeconds();
  if (!remaining) return;
  layout::SetText(countdownText, std::to_string(std::max<int64_t>(*remaining, 0)));
  // Zero does not count as finished, so the display stays at 0 for the last second before the
  // battle can start.
  if (*remaining < 0 && !ready_) ShowReady();
}

void StandbyManager::ShowReady() {
  // Set first of all: Update tests it, so the switch to the ready state happens once.
  ready_ = true;
  layout::SetActive(BattleStartButton, true);
  for (auto* ref : {&RemainTexts, &Coindesuguni, &StandByLabel, &AdOsusume}) layout::SetActive(*ref, false);
  // Once, when the wait turns ready: not every frame.
  Save();
}

void StandbyManager::AdStart() {
  if (interstitial_ && interstitial_->CanShowAd()) interstitial_->ShowAd();
}

void StandbyManager::BattleStartWithCoin() {
  // A running scene change is ruled out before the payment, so a click during it costs nothing.
  if (broken_ || leaving_ || shell::SceneChanger::Of(engine()).IsChanging()) return;
  UserInfo& profile = UserInfo::Instance();
  // The price is checked again when it is paid: never below zero.
  if (profile.coinCount < CoindesuguniButtonNeedsCoin) {
    layout::SetInteractable(CoindesuguniButton, false);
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
    layout::SetInteractable(CoindeBannerDisable, false);
    return;
  }
  // The price is taken and saved before the banner disappears.
  profile.coinCount -= CoindeBannerDisableNeedsCoin;
  Save();
  layout::SetActive(banner, false);
  layout::SetInteractable(CoindeBannerDisable, false);
  layout::SetActive(CoindeBannerDisable, false);
  // The lower balance may no longer cover the other offer: 60 coins minus 20 leave 40, which is
  // below 50, so that button is disabled.
  layout::SetInteractable(CoindesuguniButton, profile.coinCount >= CoindesuguniButtonNeedsCoin);
  RefreshCoins();
}

void StandbyManager::GoToBattle() {
  if (broken_ || leaving_) return;
  UserInfo& profile = UserInfo::Instance();
  // These are copies, so the profile still holds the pending battle if the scene changer refuses
  // below, and the player can try again.
  std::vector<core::CharactorPtr> fighters = profile.StandbyCharactors.value_or(std::vector<core::CharactorPtr>{});
  std::vector<int32_t> rates = profile.StandbyCharactorRates.value_or(std::vector<int32_t>{});
  if (!shell::SceneChanger::Of(engine()).GoToBattle(profile.StandbyBattleType, std::move(fighters), std::move(rates)))
    return;
  // Set only after the change was accepted. It stops Update and further purchases while the scene
  // is being left.
  leaving_ = true;
  profile.battleStandbyStartTicks = 0;
  // The rates and the battle type stay in the profile, but without fighters Start does not take
  // them for a pending battle.
  profile.StandbyCharactors.reset();
  Save();
}

void StandbyManager::OpenOpponentWindow() {
  // This method does not test broken_, so it checks the profile, the battle type and the fighter
  // count itself before it reads index 1.
  auto profile = UserInfo::TryInstance();
  if (!profile || (*profile)->StandbyBattleType != Const::BattleType::VsOnline || !(*profile)->StandbyCharactors ||
      (*profile)->StandbyCharactors->size() < 2)
    return;
  engine::Node* parent = uiParent.Get();
  if (!parent) return;
  // One window at a time, even for a click that arrives in the frame the window opens.
  if (engine::Node* open = parent->FindChild("RateWindow"); open && !open->IsDestroyPending()) return;
  // The player's fighter is first, the opponent found online second.
  shell::RateWindow::Show(*parent, (*(*profile)->StandbyCharactors)[1]);
}

void StandbyManager::OnApplicationPause(bool) { Save(); }

void StandbyManager::OnApplicationQuit() { Save(); }

// A failure is only logged, and callers carry on as if the save had worked.
void StandbyManager::Save() {
  if (Status saved = UserInfo::Save(); !saved)
    engine::Log::Error("standby: the profile was not saved: " + saved.message());
}

void StandbyManager::RefreshCoins() {
  auto profile = UserInfo::TryInstance();
  if (profile) layout::SetText(motteiruCoinCount, std::to_string((*profile)->coinCount));
}

}  // namespace doodle::battle
