/*
 * Carries advertising completions and events from the thread they arrive on to the one that drains
 * the queue. Service callbacks only call Post; the work itself runs when Update calls Pump.
 * FullScreenAd adds a request number on top of that, so that of two overlapping loads the later
 * one fills the slot. Install has to come before a controller's Awake, which does nothing without
 * a service.
 */
#include "shell/AdBaseController.h"

#include "engine/Log.h"
#include "shell/AppOpenAdController.h"
#include "shell/BannerAdController.h"
#include "shell/InterstitialAdController.h"
#include "shell/RewardedAdController.h"

namespace doodle::shell {

std::string_view ToString(AdKind kind) {
  switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    case AdKind::AppOpen: return "app open";
  }
  return "?";
}

// Raises the generation and replaces the queue, so work posted earlier either stays in the old
// queue or fails the test in Post. The controllers' static state outlives their scenes and is
// therefore reset here by name; another controller with static state needs its own line.
void AdBaseController::Install(std::shared_ptr<AdService> service, AdUnitIds unitIds) {
  ++generation_;
  queue_ = std::make_shared<engine::MainThreadQueue>();
  service_ = std::move(service);
  unitIds_ = std::move(unitIds);
  _initialized = false;
  BannerAdController::Reset();
  InterstitialAdController::Reset();
  RewardedAdController::Reset();
  AppOpenAdController::Reset();
}

void AdBaseController::Uninstall() { Install(nullptr, {}); }

void AdBaseController::Post(std::function<void()> work) {
  // Captured by value: a completion racing a re-install posts into the old queue, which nobody drains.
  std::shared_ptr<engine::MainThreadQueue> queue = queue_;
  // The number is taken at posting and compared when the work runs: work posted under generation 3
  // does nothing once Install has made it 4.
  const uint64_t generation = generation_;
  queue->Post([generation, work = std::move(work)] {
    if (generation == generation_) work();
  });
}

void AdBaseController::Awake() {
  // _initialized is shared by the controllers, so once the completion has been drained,
  // controllers in later scenes skip this.
  if (_initialized || !service_) return;
  service_->SetPauseWhileFullScreen(true);
  service_->Initialize(OnMainThread(std::function<void()>([] { _initialized = true; })));
}

void AdBaseController::Update(float) { Pump(); }

void AdBaseController::FullScreenAd::Reset() {
  ad_.reset();
  request_ = 0;
  initialized_ = false;
}

void AdBaseController::FullScreenAd::Destroy() {
  if (!ad_) return;
  ad_->Destroy();
  ad_.reset();
}

void AdBaseController::FullScreenAd::LogResponseInfo() const {
  if (ad_) engine::Log::Message(ad_->ResponseInfo());
}

// Needs an installed service, since Service() is used without a test. The callback keeps a bare
// `this`, so the slot must outlive it, as a static member does. load runs before the flag is set,
// so Initialized() still answers false inside it.
void AdBaseController::FullScreenAd::Initialize(std::function<void()> load) {
  Service()->SetPauseWhileFullScreen(true);
  Service()->Initialize(OnMainThread(std::function<void()>([this, load = std::move(load)] {
    load();
    initialized_ = true;
  })));
}

// The held ad is released before the next is requested, so the slot stays empty until the answer
// has been drained. An error or an empty answer leaves it empty, and nothing here tries again.
void AdBaseController::FullScreenAd::Load(AdKind kind, const std::string& unitId, Hooks hooks) {
  using engine::Log;
  Destroy();
  // If request 2 starts while 1 is pending, answer 1 finds request_ at 2 and its ad is destroyed
  // instead of replacing the newer one.
  const uint64_t request = ++request_;
  Service()->Load(
      kind, unitId,
      [this, request, hooks = std::move(hooks)](std::shared_ptr<LoadedAd> ad, std::optional<std::string> error) {
        Post([this, request, hooks, ad, error] {
          // An answer to an older request: a newer one is on its way.
          if (request != request_) {
            if (ad) ad->Destroy();
            return;
          }
          if (error) {
            Log::Error(name_ + " failed to load an ad with error : " + *error);
            return;
          }
          if (!ad) {
            Log::Error(nullAdText_);
            return;
          }
          Log::Message(name_ + " loaded with response : " + ad->ResponseInfo());
          // The slot is filled before the hook so that the hook finds Held() true. The captured
          // `ad` keeps the object alive for Attach even if the hook empties the slot.
          ad_ = ad;
          if (hooks.loaded) hooks.loaded();
          Attach(*ad, hooks);
        });
      });
}

// The handlers hold copies of the name and the hooks rather than the slot, because an ad can still
// report after the slot has moved on to another.
void AdBaseController::FullScreenAd::Attach(LoadedAd& ad, const Hooks& hooks) {
  LogEvents(ad.events, name_, hooks.opened, hooks.closed);
  ad.events.failedToOpen = [name = name_, then = hooks.failedToOpen](std::string error) {
    Post([name, then, error] {
      engine::Log::Error(name + " failed to open full screen content with error : " + error);
      if (then) then();
    });
  };
}

// Leaves failedToOpen unset; Attach adds it for full-screen ads. In the posted work the log line
// comes before the optional hook.
void AdBaseController::LogEvents(AdEvents& events, const std::string& name, std::function<void()> opened,
                                 std::function<void()> closed) {
  using engine::Log;
  events.paid = [name](long value, std::string currency) {
    Post([name, value, currency] { Log::Message(name + " paid " + std::to_string(value) + " " + currency + "."); });
  };
  events.impression = [name] { Post([name] { Log::Message(name + " recorded an impression."); }); };
  events.clicked = [name] { Post([name] { Log::Message(name + " was clicked."); }); };
  events.opened = [name, then = std::move(opened)] {
    Post([name, then] {
      Log::Message(name + " full screen content opened.");
      if (then) then();
    });
  };
  events.closed = [name, then = std::move(closed)] {
    Post([name, then] {
      Log::Message(name + " full screen content closed.");
      if (then) then();
    });
  };
}

}  // namespace doodle::shell
