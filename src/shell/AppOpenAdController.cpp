/*
 * Requests, shows and renews the app-open ad held in one static slot. Awake initialises the
 * service and requests an ad, and each return to the foreground calls ShowAd. An ad is shown only
 * before its expiry tick; when it closes or fails to open, the reload hook requests the next.
 */
#include "shell/AppOpenAdController.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "shell/SceneNames.h"

namespace doodle::shell {

using engine::Log;

void AppOpenAdController::Reset() {
  ad_.Reset();
  _expireTime = 0;
  _showing = false;
  initialized_ = false;
}

void AppOpenAdController::Awake() {
  if (!Service() || initialized_) return;
  engine::NodeRef self = node().Ref();
  Service()->Initialize(OnMainThread(std::function<void()>([this, self] {
    initialized_ = true;
    // The completion can arrive after the scene has gone. initialized_ is static and may be set
    // regardless, but engine() and ShowAd need a living node.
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
  if (ad_.CanShow() && now < _expireTime) {
    Log::Message("Showing app open ad.");
    ad_.Ad().Show(nullptr);
    return;
  }
  Log::Error("App open ad is not ready yet.");
  if (ad_.Held() && now >= _expireTime) LoadAd(engine().clock());
}

void AppOpenAdController::DestroyAd() {
  if (!ad_.Held()) return;
  Log::Message("Destroying app open ad.");
  ad_.Destroy();
}

void AppOpenAdController::LogResponseInfo() { ad_.LogResponseInfo(); }

void AppOpenAdController::LoadAd(const engine::Clock& clock) {
  if (!Service()) return;
  DestroyAd();
  Log::Message("Loading app open ad.");
  // The hooks keep this pointer, so the clock must outlive the pending request and the ad. The
  // expiry counts from the answer, not from the request.
  const engine::Clock* source = &clock;
  auto reload = [source] {
    _showing = false;
    LoadAd(*source);
  };
  ad_.Load(AdKind::AppOpen, UnitIds().appOpen,
           {.loaded = [source] { _expireTime = source->NowTicks() + kTimeoutTicks; },
            .opened = [] { _showing = true; },
            .closed = reload,
            .failedToOpen = reload});
}

}  // namespace doodle::shell
