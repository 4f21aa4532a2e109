#include "shell/InterstitialAdController.h"

#include "engine/Log.h"

namespace doodle::shell {

using engine::Log;

void InterstitialAdController::Reset() {
  ad_.reset();
  request_ = 0;
  initialized_ = false;
}

void InterstitialAdController::Awake() {
  if (!Service()) return;
  if (!initialized_) {
    Service()->SetPauseWhileFullScreen(true);
    Service()->Initialize(OnMainThread(std::function<void()>([] {
      LoadAd();
      initialized_ = true;
    })));
  } else if (!ad_) {
    LoadAd();
  }
}

bool InterstitialAdController::CanShowAd() { return ad_ && ad_->CanShowAd(); }

void InterstitialAdController::ShowAd() {
  if (CanShowAd()) ad_->Show(nullptr);
}

void InterstitialAdController::LogResponseInfo() {
  if (ad_) Log::Message(ad_->ResponseInfo());
}

void InterstitialAdController::DestroyAd() {
  if (!ad_) return;
  ad_->Destroy();
  ad_.reset();
}

void InterstitialAdController::LoadAd() {
  if (!Service()) return;
  DestroyAd();
  const uint64_t request = ++request_;
  Service()->Load(AdKind::Interstitial, UnitIds().interstitial,
                  [request](std::shared_ptr<LoadedAd> ad, std::optional<std::string> error) {
                    Post([request, ad, error] {
                      // An answer to an older request: a newer one is on its way.
                      if (request != request_) {
                        if (ad) ad->Destroy();
                        return;
                      }
                      if (error) {
                        Log::Error("Interstitial ad failed to load an ad with error : " + *error);
                        return;
                      }
                      if (!ad) {
                        Log::Error("Unexpected error: Interstitial load event fired with null ad and null error.");
                        return;
                      }
                      Log::Message("Interstitial ad loaded with response : " + ad->ResponseInfo());
                      ad_ = ad;
                      Attach(*ad);
                    });
                  });
}

void InterstitialAdController::Attach(LoadedAd& ad) {
  ad.events.paid = [](long value, std::string currency) {
    Post([value, currency] { Log::Message("Interstitial ad paid " + std::to_string(value) + " " + currency + "."); });
  };
  ad.events.impression = [] { Post([] { Log::Message("Interstitial ad recorded an impression."); }); };
  ad.events.clicked = [] { Post([] { Log::Message("Interstitial ad was clicked."); }); };
  ad.events.opened = [] { Post([] { Log::Message("Interstitial ad full screen content opened."); }); };
  ad.events.closed = [] {
    Post([] {
      LoadAd();
      Log::Message("Interstitial ad full screen content closed.");
    });
  };
  ad.events.failedToOpen = [](std::string error) {
    Post([error] {
      Log::Error("Interstitial ad failed to open full screen content with error : " + error);
      // A broken advertisement would otherwise block the kind for the rest of the run.
      LoadAd();
    });
  };
}

}  // namespace doodle::shell
