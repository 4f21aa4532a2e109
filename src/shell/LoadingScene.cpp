/*
 * Draws the curtain that covers a scene change. Build places it off the left edge with an empty
 * bar, and LoadingProgress then slides it in and widens the bar on each update, reading the load
 * in flight from SceneChanger. It only displays: starting the load and removing this scene are
 * left to others.
 */
#include "shell/LoadingScene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Panel.h"
#include "sceneutil/Layout.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"

namespace doodle::shell {

namespace layout = sceneutil::layout;
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;

constexpr float kBarWidth = 640;

// Slides the curtain in and fills the bar from the load in flight.
class LoadingProgress : public engine::Behaviour {
 public:
  LoadingProgress(engine::Node& curtain, engine::Node& fill) : curtain_(curtain), fill_(fill) {}
  void Update(float) override {
    // Unscaled time keeps the wipe moving at its own pace whatever the game's time scale is.
    elapsed_ += time().unscaledDeltaTime;
    // After 0.075 s of the 0.15 s the wipe is 0.5, which puts the curtain half a canvas width to
    // the left; from 0.15 s on it stays at 0.
    const float wipe = std::min(1.0f, elapsed_ / LoadingScene::kWipeSeconds);
    curtain_.position.x = (wipe - 1) * engine::kCanvasWidth;
    const auto load = SceneChanger::CurrentLoad();
    // The larger value wins, so the bar never runs backwards, and with no load in flight it keeps
    // its last length.
    progress_ = load ? std::max(progress_, load->isDone() ? 1.0f : load->progress()) : progress_;
    fill_.size.x = kBarWidth * std::clamp(progress_, 0.0f, 1.0f);
  }
  float progress() const { return progress_; }

 private:
  engine::Node& curtain_;
  engine::Node& fill_;
  float elapsed_ = 0;
  float progress_ = 0;
};

void Build(engine::SceneContext& context) {
  context.sortOrder = SceneChanger::kLoadingSortOrder;
  engine::Node& curtain = layout::AddPanel(context.root, "LoadingCurtain", {-1280, 0, 1280, 720}, palette::Night,
                                           {.outlined = false, .shadedBottom = false, .blocksPointers = true});
  layout::AddText(curtain, "LoadingText", {320, 296, 640, 64}, ui::MultilingualText{"よみこみちゅう…", "Loading…"}, 48,
                  palette::White)
      .shadow = true;
  engine::Node& bar = layout::AddPanel(curtain, "LoadingBar", {320, 392, kBarWidth, 32}, palette::Ink);
  // Starts with no width; Update sets it, for example to 160 of 640 at a quarter of the load.
  engine::Node& fill = layout::AddPanel(bar, "LoadingBarFill", {0, 0, 0, 32}, palette::Gold, layout::kFlat);
  curtain.AddComponent<LoadingProgress>(curtain, fill);
}

}  // namespace

void LoadingScene::Register(engine::SceneManager& scenes) { scenes.Register(std::string(scene::Loading), Build); }

}  // namespace doodle::shell
