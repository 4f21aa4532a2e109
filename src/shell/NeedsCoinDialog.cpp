/*
 * Sells entry to a game mode for coins. Show remembers the focus, brings the dialog up and
 * refreshes the balance; ClickCoinButton checks the balance again, takes the price, stamps the
 * unlock time, saves the profile and then changes to the mode's scene. Coins and unlock times live
 * in the shared UserInfo profile, which may be missing.
 */
#include "shell/NeedsCoinDialog.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "shell/SceneChanger.h"
#include "shell/TitleManager.h"
#include "store/UserInfo.h"

namespace doodle::shell {

void NeedsCoinDialog::Show() {
  engine::Node* focused = engine().focus().Focused();
  // Kept as a NodeRef because the node may be gone by the time the dialog closes; Hide then leaves
  // the focus alone.
  opener_ = focused ? focused->Ref() : engine::NodeRef{};
  node().SetActive(true);
  node().SetAsLastSibling();
  Refresh();
  if (cancelButton) engine().focus().Focus(&cancelButton->node());
}

void NeedsCoinDialog::Hide() {
  node().SetActive(false);
  if (engine::Node* opener = opener_.Get()) engine().focus().Focus(opener);
}

void NeedsCoinDialog::Refresh() {
  auto profile = store::UserInfo::TryInstance();
  // Without a profile the balance reads 0 and the button is off.
  const int coins = profile ? (*profile)->coinCount : 0;
  CoinButton.interactable = profile && coins >= kPrice;
  balance_.SetText(engine::ui::MultilingualText{"もっているコイン: " + std::to_string(coins),
                                                "Your coins: " + std::to_string(coins)});
}

void NeedsCoinDialog::ClickCoinButton() {
  SceneChanger& changer = SceneChanger::Of(engine());
  if (changer.IsChanging()) return;
  auto profile = store::UserInfo::TryInstance();
  if (!profile) {
    engine::Log::Error("NeedsCoinDialog: no profile to pay from: " + profile.message());
    CoinButton.interactable = false;
    return;
  }
  store::UserInfo& info = **profile;
  // The price is checked when paying, not only when the dialog opened.
  if (info.coinCount < kPrice) {
    Refresh();
    return;
  }
  // Price and unlock time are both changed before the single save, so they are stored together: 80
  // coins become 30, with the time of purchase beside them.
  info.coinCount -= kPrice;
  const int64_t now = engine().clock().NowTicks();
  switch (mode_) {
    case Mode::BattleRoyal: info.BattleRoyalUnlockTicks = now; break;
    case Mode::Strategy: info.StrategyUnlockTicks = now; break;
    case Mode::StrategyOnline: info.StrategyOnlineUnlockTicks = now; break;
  }
  TitleManager::SaveProfile("unlock bought");
  // Turned off before onPaid and the scene change, so no further press is offered in the meantime.
  CoinButton.interactable = false;
  if (onPaid) onPaid();
  // The callbacks below run from a later scene, when this dialog may no longer exist, so they
  // capture the engine and not `this`.
  engine::Engine* owner = &engine();
  switch (mode_) {
    case Mode::BattleRoyal: changer.GoToBattleRoyalCharaSelect(); break;
    case Mode::Strategy:
      changer.GoToStrategyBattleSelectManager(nullptr, nullptr, {}, {},
                                              [owner] { SceneChanger::Of(*owner).GoToTitle(); });
      break;
    case Mode::StrategyOnline:
      changer.GoToStrategyBattleOnlineTitle([owner] { SceneChanger::Of(*owner).GoToTitle(); });
      break;
  }
}

}  // namespace doodle::shell
