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
  const uint64_t generation = generation_;
  queue->Post([generation, work = std::move(work)] {
    if (generation == generation_) work();
  });
}

void AdBaseController::Awake() {
  if (_initialized || !service_) return;
  service_->SetPauseWhileFullScreen(true);
  service_->Initialize(OnMainThread(std::function<void()>([] { _initialized = true; })));
}

void AdBaseController::Update(float) { Pump(); }

}  // namespace doodle::shell
