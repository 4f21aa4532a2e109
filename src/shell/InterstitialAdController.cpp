#include "shell/InterstitialAdController.h"

namespace doodle::shell {

void InterstitialAdController::Reset() { ad_.Reset(); }

void InterstitialAdController::Awake() {
  if (!Service()) return;
  if (!ad_.Initialized())
    ad_.Initialize(LoadAd);
  else if (!ad_.Held())
    LoadAd();
}

bool InterstitialAdController::CanShowAd() { return ad_.CanShow(); }

void InterstitialAdController::ShowAd() {
  if (CanShowAd()) ad_.Ad().Show(nullptr);
}

void InterstitialAdController::LogResponseInfo() { ad_.LogResponseInfo(); }

void InterstitialAdController::DestroyAd() { ad_.Destroy(); }

void InterstitialAdController::LoadAd() {
  if (!Service()) return;
  // A closed or broken advertisement is replaced at once, so the kind never stays empty.
  ad_.Load(AdKind::Interstitial, UnitIds().interstitial, {.closed = LoadAd, .failedToOpen = LoadAd});
}

}  // namespace doodle::shell
