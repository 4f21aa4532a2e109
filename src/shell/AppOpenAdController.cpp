#include "shell/AppOpenAdController.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "shell/SceneNames.h"

namespace doodle::shell {

using engine::Log;

void AppOpenAdController::Reset() {
  ad_.reset();
  _expireTime = 0;
  _showing = false;
  initialized_ = false;
  request_ = 0;
}

void AppOpenAdController::Awake() {
  if (!Service() || initialized_) return;
  engine::NodeRef self = node().Ref();
  Service()->Initialize(OnMainThread(std::function<void()>([this, self] {
    initialized_ = true;
    if (!self.Alive()) return;
    LoadAd(engine().clock());
    ShowAd();
  })));
}

void AppOpenAdController::OnApplicationPause(bool paused) {
  Log::Message(std::string("App State changed to : ") + (paused ? "Background" : "Foreground"));
  if (!paused) ShowAd();
}

void AppOpenAdController::ShowAd() {
  if (_showing) return;
  // Coming back from the gallery or the camera is not coming back to the game.
  if (engine().scenes().ActiveSceneName() == scene::Paint) return;
  const int64_t now = engine().clock().NowTicks();
  if (ad_ && ad_->CanShowAd() && now < _expireTime) {
    Log::Message("Showing app open ad.");
    ad_->Show(nullptr);
    return;
  }
  Log::Error("App open ad is not ready yet.");
  if (ad_ && now >= _expireTime) LoadAd(engine().clock());
}

void AppOpenAdController::DestroyAd() {
  if (!ad_) return;
  Log::Message("Destroying app open ad.");
  ad_->Destroy();
  ad_.reset();
}

void AppOpenAdController::LogResponseInfo() {
  if (ad_) Log::Message(ad_->ResponseInfo());
}

void AppOpenAdController::LoadAd(const engine::Clock& clock) {
  if (!Service()) return;
  DestroyAd();
  Log::Message("Loading app open ad.");
  const uint64_t request = ++request_;
  const engine::Clock* source = &clock;
  Service()->Load(AdKind::AppOpen, UnitIds().appOpen,
                  [request, source](std::shared_ptr<LoadedAd> ad, std::optional<std::string> error) {
                    Post([request, source, ad, error] {
                      if (request != request_) {
                        if (ad) ad->Destroy();
                        return;
                      }
                      if (error) {
                        Log::Error("App open ad failed to load an ad with error : " + *error);
                        return;
                      }
                      if (!ad) {
                        Log::Error("Unexpected error: App open ad load event fired with  null ad and null error.");
                        return;
                      }
                      Log::Message("App open ad loaded with response : " + ad->ResponseInfo());
                      ad_ = ad;
                      _expireTime = source->NowTicks() + kTimeoutTicks;
                      Attach(*ad, *source);
                    });
                  });
}

void AppOpenAdController::Attach(LoadedAd& ad, const engine::Clock& clock) {
  const engine::Clock* source = &clock;
  ad.events.paid = [](long value, std::string currency) {
    Post([value, currency] { Log::Message("App open ad paid " + std::to_string(value) + " " + currency + "."); });
  };
  ad.events.impression = [] { Post([] { Log::Message("App open ad recorded an impression."); }); };
  ad.events.clicked = [] { Post([] { Log::Message("App open ad was clicked."); }); };
  ad.events.opened = [] {
    Post([] {
      Log::Message("App open ad full screen content opened.");
      _showing = true;
    });
  };
  ad.events.closed = [source] {
    Post([source] {
      Log::Message("App open ad full screen content closed.");
      _showing = false;
      LoadAd(*source);
    });
  };
  ad.events.failedToOpen = [source](std::string error) {
    Post([source, error] {
      Log::Error("App open ad failed to open full screen content with error : " + error);
      _showing = false;
      LoadAd(*source);
    });
  };
}

}  // namespace doodle::shell
