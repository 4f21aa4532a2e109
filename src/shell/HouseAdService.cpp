/*
 * Shows the game's own advertisements as a full-screen scene or a banner strip, without fetching
 * anything. Load hands out a HouseLoadedAd; its Show packs the kind, callbacks and serial into a
 * Showing and passes it to Present, which stores it in the engine's run state and loads the
 * advertisement scene. BuildHouseAd picks it up from there and adds a HouseAdPlayer, which runs
 * the timer, gives the reward and closes the scene. That one shared slot also decides whether
 * another full-screen advertisement may open. RegisterScene has to run before the first Show, or
 * the scene cannot be loaded.
 */
#include "shell/HouseAdService.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "sceneutil/Layout.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"

namespace doodle::shell {

namespace layout = sceneutil::layout;
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;

const std::array<ui::MultilingualText, 6> kTips{{
    {"ふといせんで かくと つよそうに みえるかも！", "Bold lines make a tough-looking fighter!"},
    {"いろが キャラの ぞくせいを きめるよ。", "Your colours decide your character's element."},
    {"たからばこは 15ふんごとに ひらくよ。", "The treasure box opens every 15 minutes."},
    {"しゃしんから キャラを きりぬけるよ。", "Cut a character out of a photo!"},
    {"4にんで おなじ絵さがし バトル！", "Four players? Try the same-picture battle!"},
    {"ストラテジーで おしろを まもろう。", "Guard your castle in the strategy battle."},
}};

// The advertisement on screen, one per run of the game.
struct OnScreen {
  // Null while no full-screen advertisement is up.
  std::shared_ptr<HouseAdService::Showing> showing;
};

// Returns a reference, so callers both read the slot and set or clear it through this function.
std::shared_ptr<HouseAdService::Showing>& Current(engine::Engine& engine) {
  return engine.RunState<OnScreen>()->showing;
}

class HouseLoadedAd : public LoadedAd {
 public:
  HouseLoadedAd(HouseAdService& service, AdKind kind, std::string unitId, int serial)
      : service_(service), kind_(kind), unitId_(std::move(unitId)), serial_(serial) {}

  // Each loaded ad can be shown once, and only while no other full-screen one is up.
  bool CanShowAd() const override { return !shown_ && !destroyed_ && !service_.IsShowing(); }
  void Show(std::function<void()> onReward) override {
    if (!CanShowAd()) {
      if (events.failedToOpen) events.failedToOpen("this house advertisement was already shown or released");
      return;
    }
    // Marked before Present is tried, so an ad whose screen fails to open is used up and a new one
    // must be loaded.
    shown_ = true;
    auto showing = std::make_shared<HouseAdService::Showing>();
    showing->kind = kind_;
    showing->unitId = unitId_;
    showing->serial = serial_;
    showing->onReward = std::move(onReward);
    // The handlers are copied at this point, so they have to be set before Show is called.
    showing->events = events;
    if (!service_.Present(showing) && events.failedToOpen) events.failedToOpen("the advertisement screen is missing");
  }
  // Only blocks a later Show. An advertisement already on screen runs on, because the player
  // shares ownership of its Showing.
  void Destroy() override { destroyed_ = true; }
  std::string ResponseInfo() const override {
    return "house " + std::string(ToString(kind_)) + " #" + std::to_string(serial_) + " for unit " + unitId_;
  }

 private:
  HouseAdService& service_;
  AdKind kind_;
  std::string unitId_;
  int serial_;
  bool shown_ = false;
  bool destroyed_ = false;
};

// The strip at the bottom of the current scene; put back into each new scene when shown.
class HouseBannerView : public BannerView {
 public:
  HouseBannerView(engine::Engine& engine, std::string unitId) : engine_(engine), unitId_(std::move(unitId)) {}

  void Load(std::function<void()> loaded, std::function<void(std::string)>) override {
    // There is nothing to download, so loaded runs before Load returns.
    if (loaded) loaded();
  }
  void Show() override {
    visible_ = true;
    engine::Node* strip = strip_.Get();
    // The strip belongs to the scene it was built in and goes away with it. Calling Show again
    // then builds a new one in the active scene, while a living strip is simply switched back on.
    if (!strip || !strip_.Alive()) strip = Build();
    if (strip) strip->SetActive(true);
  }
  void Hide() override {
    visible_ = false;
    if (engine::Node* strip = strip_.Get()) strip->SetActive(false);
  }
  void Destroy() override {
    Hide();
    if (engine::Node* strip = strip_.Get()) strip->Destroy();
  }
  // After a scene change this is false until Show is called again, even though visible_ is still
  // set.
  bool Visible() const override { return visible_ && strip_.Alive(); }

 private:
  engine::Node* Build() {
    engine::Scene* scene = engine_.scenes().ActiveScene();
    if (!scene) return nullptr;
    engine::Node& strip = layout::AddPanel(scene->root(), "HouseBanner", {0, 656, 1280, 64}, palette::Ink,
                                           {.outlined = false, .shadedBottom = false, .blocksPointers = true});
    // Each rebuilt strip moves on to the next tip: builds 0 to 5 use the six in order and build 6
    // starts again at the first.
    const auto& tip = kTips[static_cast<size_t>(shown_++) % kTips.size()];
    layout::AddText(strip, "HouseBannerText", {32, 8, 1216, 48}, tip, 32, palette::Gold);
    strip_ = strip.Ref();
    // An impression is reported per strip built, not per call to Show.
    if (events.impression) events.impression();
    return &strip;
  }

  engine::Engine& engine_;
  std::string unitId_;
  engine::NodeRef strip_;
  bool visible_ = false;
  int shown_ = 0;
};

// Runs the advertisement on screen: its timer, the reward and the close button.
class HouseAdPlayer : public engine::Behaviour {
 public:
  // timer_ and close_ refer to components in the same scene as this player, so they must not be
  // used once that scene is gone.
  HouseAdPlayer(std::shared_ptr<HouseAdService::Showing> showing, ui::Text& timer, ui::Button& close)
      : showing_(std::move(showing)), timer_(timer), close_(close) {}

  void Start() override {
    if (showing_->events.opened) showing_->events.opened();
    if (showing_->events.impression) showing_->events.impression();
    // Sets the text and the close button for the first time; BuildHouseAd leaves the timer text
    // empty.
    Refresh();
  }
  void Update(float) override {
    // The game may be paused under the advertisement; its own timer runs on real time.
    elapsed_ += time().unscaledDeltaTime;
    if (showing_->kind == AdKind::Rewarded && !rewarded_ && elapsed_ >= HouseAdService::kRewardedSeconds) {
      // Set before the callback so that the reward is given once. It is granted when the time is
      // reached, not when the advertisement is closed.
      rewarded_ = true;
      if (showing_->onReward) showing_->onReward();
    }
    Refresh();
  }
  void Close() {
    // Unloading the scene leads to OnDestroy, which calls Close again; this flag stops the closed
    // event from being sent twice.
    if (closed_) return;
    closed_ = true;
    // The slot still holds this advertisement while the handler runs, so CanShowAd is false inside
    // it.
    if (showing_->events.closed) showing_->events.closed();
    // Clears the slot only if it still holds this advertisement, so a different one stored there
    // is left alone.
    if (Current(engine()) == showing_) Current(engine()).reset();
    engine::Scene* own = engine().scenes().Find(scene::HouseAd);
    // When a scene change is what brought us here, the scene may be gone or already unloading and
    // must not be unloaded a second time.
    if (own && !own->isUnloading()) (void)engine().scenes().Unload(scene::HouseAd);
  }
  // Swept away by a scene change: the advertisement closes without its reward.
  void OnDestroy() override { Close(); }

 private:
  void Refresh() {
    // Rounding up shows 1 with 0.2 s left, so 0 appears only once the full time has passed; the
    // max keeps it from going below 0.
    const int left = static_cast<int>(std::ceil(std::max(0.0f, Limit() - elapsed_)));
    if (showing_->kind == AdKind::Rewarded) {
      if (rewarded_)
        timer_.SetText(ui::MultilingualText{"ごほうび ゲット！ とじてね", "Reward earned! Close to collect"});
      else
        timer_.SetText(ui::MultilingualText{"ごほうびまで あと " + std::to_string(left) + " びょう",
                                            "Reward in " + std::to_string(left) + " s"});
      // A rewarded advertisement can be closed with the button from the start, at the price of the
      // reward.
      close_.node().SetActive(true);
      // Closing early loses the reward: a reflex Esc must not do that, so it closes only once earned.
      close_.shortcut = rewarded_ ? engine::Key::Escape : engine::Key::Unknown;
    } else {
      const bool canClose = left == 0;
      timer_.SetText(canClose ? ui::TextValue(ui::MultilingualText{"とじられます", "You can close this now"})
                              : ui::TextValue(ui::MultilingualText{"あと " + std::to_string(left) + " びょう",
                                                                   std::to_string(left) + " s"}));
      // Other kinds hide the button until the countdown reaches 0.
      close_.node().SetActive(canClose);
      close_.shortcut = engine::Key::Escape;
    }
  }
  float Limit() const {
    return showing_->kind == AdKind::Rewarded ? HouseAdService::kRewardedSeconds : HouseAdService::kInterstitialSeconds;
  }

  std::shared_ptr<HouseAdService::Showing> showing_;
  ui::Text& timer_;
  ui::Button& close_;
  float elapsed_ = 0;
  bool rewarded_ = false;
  bool closed_ = false;
};

void BuildHouseAd(engine::SceneContext& context) {
  context.sortOrder = HouseAdService::kSortOrder;
  auto showing = Current(context.engine);
  engine::Node& root = context.root;
  layout::AddBackdrop(root, "HouseAdBackdrop");
  // Without a Showing there is nothing to time or report, so only the backdrop is built and no
  // player is added.
  if (!showing) return;
  engine::Node& card =
      layout::AddPanel(root, "HouseAdCard", {160, 64, 960, 592}, palette::Paper, {.blocksPointers = true});
  const bool rewarded = showing->kind == AdKind::Rewarded;
  engine::Node& badge =
      layout::AddPanel(card, "HouseAdBadge", {32, 32, 192, 48}, rewarded ? palette::Gold : palette::Sky);
  layout::AddText(badge, "HouseAdBadgeText", {0, 0, 192, 48},
                  rewarded ? ui::MultilingualText{"ごほうび広告", "Reward ad"} : ui::MultilingualText{"広告", "Ad"},
                  32);
  // A sample character drawn at 6×: 50 × 50 pixels become 300 × 300.
  const int kind = 8 + showing->serial % (35 - 8);
  // The index above runs from 8 to 34: serial 0 gives 8, serial 26 gives 34 and serial 27 starts
  // again at 8.
  engine::Node& art = card.AddChild("HouseAdArt");
  art.SetRect(48, 128, 300, 300);
  auto& image = art.AddComponent<ui::Image>(art::SamplePicture(kind));
  // Without a picture the image becomes a plain shaded square.
  if (!image.picture) image.color = palette::PaperShade;
  layout::AddText(card, "HouseAdTitle", {384, 128, 544, 64},
                  ui::MultilingualText{"ドゥードゥル・ブロウル", "Doodle Brawl"}, 48, palette::Sea);
  layout::AddText(card, "HouseAdTip", {384, 208, 544, 160}, kTips[static_cast<size_t>(showing->serial) % kTips.size()],
                  32);
  auto& timer = layout::AddText(card, "HouseAdTimer", {384, 384, 544, 48}, "", 32, palette::Earth);
  auto& close = layout::AddButton(card, "HouseAdClose", {736, 488, 192, 72}, ui::MultilingualText{"とじる", "Close"});
  close.fill = palette::Gold;
  // Added last because the player needs the finished timer and button. The listener refers to the
  // player, which lives in the same scene as the button.
  auto& player = root.AddComponent<HouseAdPlayer>(showing, timer, close);
  close.AddListener([&player] { player.Close(); });
}

}  // namespace

// The run state belongs to the engine, not to this service, so an advertisement left there has to
// be cleared here.
HouseAdService::~HouseAdService() { Current(engine_).reset(); }

void HouseAdService::Initialize(std::function<void()> done) {
  if (done) done();
}

void HouseAdService::Load(AdKind kind, const std::string& unitId, LoadDone done) {
  // The serial selects both tip and picture: serial 7 gives tip 7 % 6 = 1, the second one, and
  // picture 8 + 7 = 15. The ad keeps a reference to this service, which must outlive it.
  auto ad = std::make_shared<HouseLoadedAd>(*this, kind, unitId, serial_++);
  if (done) done(ad, std::nullopt);
}

std::shared_ptr<BannerView> HouseAdService::CreateBanner(const std::string& unitId) {
  return std::make_shared<HouseBannerView>(engine_, unitId);
}

bool HouseAdService::Present(std::shared_ptr<Showing> showing) {
  if (IsShowing()) return false;
  // Stored before loading because BuildHouseAd reads the slot to know what to show.
  Current(engine_) = std::move(showing);
  if (Status loaded = engine_.scenes().Load(scene::HouseAd, engine::LoadMode::Additive); !loaded) {
    // If the slot stayed filled after a failed load, IsShowing would remain true and block later
    // advertisements.
    Current(engine_).reset();
    return false;
  }
  return true;
}

bool HouseAdService::IsShowing() const { return Current(engine_) != nullptr; }

void HouseAdService::RegisterScene(engine::SceneManager& scenes) {
  scenes.Register(std::string(scene::HouseAd), BuildHouseAd);
}

}  // namespace doodle::shell
