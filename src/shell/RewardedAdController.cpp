#include "shell/RewardedAdController.h"

#include <atomic>

#include "engine/Log.h"

namespace doodle::shell {

using engine::Log;

void RewardedAdController::Reset() {
  ad_.reset();
  request_ = 0;
  initialized_ = false;
}

void RewardedAdController::Awake() {
  if (!Service()) return;
  if (!initialized_) {
    Service()->SetPauseWhileFullScreen(true);
    Service()->Initialize(OnMainThread(std::function<void()>([] {
      LoadAd();
      initialized_ = true;
    })));
  } else {
    LoadAd();
  }
}

bool RewardedAdController::CanShowAd() { return ad_ && ad_->CanShowAd(); }

void RewardedAdController::ShowAd(std::function<void()> callback) {
  if (!CanShowAd()) {
    Log::Error("Rewarded ad is not ready yet.");
    return;
  }
  // A service that reports the reward twice still pays once.
  auto paid = std::make_shared<std::atomic<bool>>(false);
  ad_->Show([paid, callback = std::move(callback)] {
    if (paid->exchange(true)) return;
    Post([callback] {
      if (callback) callback();
    });
  });
}

void RewardedAdController::DestroyAd() {
  if (!ad_) return;
  Log::Message("Destroying rewarded ad.");
  ad_->Destroy();
  ad_.reset();
}

void RewardedAdController::LogResponseInfo() {
  if (ad_) Log::Message(ad_->ResponseInfo());
}

void RewardedAdController::LoadAd() {
  if (!Service()) return;
  Log::Message("Loading rewarded ad.");
  DestroyAd();
  const uint64_t request = ++request_;
  Service()->Load(AdKind::Rewarded, UnitIds().rewarded,
                  [request](std::shared_ptr<LoadedAd> ad, std::optional<std::string> error) {
                    Post([request, ad, error] {
                      if (request != request_) {
                        if (ad) ad->Destroy();
                        return;
                      }
                      if (error) {
                        Log::Error("Rewarded ad failed to load an ad with error : " + *error);
                        return;
                      }
                      if (!ad) {
                        Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
                        return;
                      }
                      Log::Message("Rewarded ad loaded with response : " + ad->ResponseInfo());
                      ad_ = ad;
                      Attach(*ad);
                    });
                  });
}

void RewardedAdController::Attach(LoadedAd& ad) {
  ad.events.paid = [](long value, std::string currency) {
    Post([value, currency] { Log::Message("Rewarded ad paid " + std::to_string(value) + " " + currency + "."); });
  };
  ad.events.impression = [] { Post([] { Log::Message("Rewarded ad recorded an impression."); }); };
  ad.events.clicked = [] { Post([] { Log::Message("Rewarded ad was clicked."); }); };
  ad.events.opened = [] { Post([] { Log::Message("Rewarded ad full screen content opened."); }); };
  ad.events.closed = [] { Post([] { Log::Message("Rewarded ad full screen content closed."); }); };
  ad.events.failedToOpen = [](std::string error) {
    Post([error] {
      Log::Error("Rewarded ad failed to open full screen content with error : " + error);
      LoadAd();
    });
  };
}

}  // namespace doodle::shell
