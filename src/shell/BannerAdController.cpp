/*
 * Keeps one static banner view that outlives the scenes' controllers. Start shows the view if a
 * load has already succeeded, and otherwise initialises the service and loads. OnDestroy only
 * hides it, so the next scene can show it again without another load; Reset is what destroys it.
 */
#include "shell/BannerAdController.h"

#include "engine/Log.h"

namespace doodle::shell {

using engine::Log;

void BannerAdController::Reset() {
  if (view_) view_->Destroy();
  view_.reset();
  initialized_ = false;
  liveControllers_ = 0;
}

void BannerAdController::Awake() {
  ++liveControllers_;
  AdBaseController::Awake();
}

void BannerAdController::Start() {
  if (initialized_) {
    Show();
    return;
  }
  if (!Service()) return;
  Service()->Initialize(OnMainThread(std::function<void()>([] { LoadAd(); })));
}

void BannerAdController::OnDestroy() {
  --liveControllers_;
  Hide();
  Log::Message("hide banner ad");
}

void BannerAdController::Show() {
  if (!view_) return;
  Log::Message("show banner ad");
  view_->Show();
}

void BannerAdController::Hide() {
  if (!view_) return;
  Log::Message("hide banner ad");
  view_->Hide();
}

bool BannerAdController::IsVisible() { return view_ && view_->Visible(); }

void BannerAdController::LogResponseInfo() {
  if (view_) Log::Message("banner ad unit " + UnitIds().banner);
}

void BannerAdController::CreateBannerView() {
  if (view_) view_->Destroy();
  view_ = Service()->CreateBanner(UnitIds().banner);
  if (!view_) return;
  LogEvents(view_->events, "Banner view");
}

void BannerAdController::LoadAd() {
  if (!Service()) return;
  if (!view_) CreateBannerView();
  // CreateBannerView can leave the view null when the service returns none.
  if (!view_) return;
  view_->Load(
      [] {
        Post([] {
          initialized_ = true;
          Log::Message("loaded banner ad");
          // The answer may come when no controller is left. Show is then skipped, and the next
          // scene's Start shows the banner because initialized_ is set.
          if (liveControllers_ > 0) Show();
        });
      },
      [](std::string error) {
        Post([error] { Log::Error("Banner view failed to load an ad with error : " + error); });
      });
}

}  // namespace doodle::shell
