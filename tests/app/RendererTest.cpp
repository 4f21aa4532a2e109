#include "app/Renderer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/SoftwareTarget.h"
#include "engine/AudioService.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Palette.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace doodle::app {
namespace {

std::shared_ptr<engine::Picture> Doodle(int width, int height, unsigned seed) {
  auto picture = std::make_shared<engine::Picture>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const auto v = static_cast<uint8_t>(seed >> 16);
      // A see-through frame round opaque strokes.
      const bool inside = x > 2 && y > 1 && x < width - 3 && y < height - 2 && v % 4 != 0;
      picture->Set(x, y, inside ? engine::Rgba8{v, uint8_t(v * 5), uint8_t(v * 11), 255} : engine::Rgba8{0, 0, 0, 0});
    }
  return picture;
}

// A screen that changes a little every frame (a walker, a turning and a growing picture, a
// counter, a fade, a note that comes and goes) over a ground that covers the canvas.
struct Screen {
  engine::TestClock clock;
  engine::SilentAudioService audio;
  engine::Engine engine{engine::Services{&clock, &audio, [] { return false; }}};
  engine::Node *walker = nullptr, *turner = nullptr, *grower = nullptr, *fader = nullptr, *note = nullptr;
  engine::ui::Text* counter = nullptr;
  engine::PicturePtr sky = Sky();

  static engine::PicturePtr Sky() {
    auto sky = std::make_shared<engine::Picture>(320, 180, engine::Rgba8{90, 160, 220, 255});
    for (int x = 0; x < 320; x += 7) sky->Set(x, x % 180, {255, 255, 255, 255});
    return sky;
  }

  Screen() {
    engine.scenes().Register("S", [this](engine::SceneContext& scene) {
      auto add = [&](const char* name, engine::Rect rect) -> engine::Node& {
        engine::Node& node = scene.root.AddChild(name);
        node.SetRect(rect);
        return node;
      };
      add("Sky", {0, 0, 1280, 720}).AddComponent<engine::ui::Image>(sky);
      add("Panel", {40, 40, 400, 120}).AddComponent<engine::ui::Panel>();
      counter = &add("Counter", {60, 60, 360, 80}).AddComponent<engine::ui::Text>(engine::ui::TextValue{"0"}, 48);
      // Smooth, so SDL resamples it every frame; the walker crosses it.
      auto smooth = Doodle(40, 30, 4);
      smooth->pointFilter = false;
      add("Smooth", {150, 380, 173.3f, 129.1f}).AddComponent<engine::ui::Image>(smooth).integerScale = false;
      walker = &add("Walker", {100.3f, 300, 352, 352});
      walker->AddComponent<engine::ui::Image>(Doodle(32, 32, 1));
      turner = &add("Turner", {700, 250, 256, 256});
      turner->pivot = {0.5f, 1};
      turner->AddComponent<engine::ui::Image>(Doodle(32, 32, 2));
      grower = &add("Grower", {1000, 400, 100, 100});
      grower->AddComponent<engine::ui::Image>(Doodle(50, 50, 3)).integerScale = false;
      fader = &add("Fader", {900, 60, 300, 100});
      fader->AddComponent<engine::ui::Panel>(engine::palette::Sky);
      note = &add("Note", {500, 600, 600, 80});
      note->AddComponent<engine::ui::Text>(engine::ui::TextValue{"the note comes and goes"}, 32);
    });
    engine.scenes().Load("S");
    engine.Step(1.0f / 60);
  }
  void Change(int frame) {
    if (frame % 3 != 2) walker->position.x += 0.7f;  // now and then it stands still
    walker->GetComponent<engine::ui::Image>()->flipX = frame / 10 % 2 == 1;
    turner->rotation = frame >= 20 && frame < 30 ? static_cast<float>(frame - 20) * 3.5f : 0;
    if (frame >= 30 && frame < 36) grower->SetRect(1000, 400, 100.0f + static_cast<float>(frame) * 3.3f, 100);
    if (frame % 7 == 0) counter->SetText(engine::ui::TextValue{std::to_string(frame / 7)});
    fader->alpha = frame >= 40 && frame < 50 ? 1 - static_cast<float>(frame - 40) / 10 : 1;
    note->SetActive(frame / 5 % 2 == 0);
  }
};

// A renderer that draws only what changed leaves the same pixels as one that draws every frame
// whole, through moves, turns, mirroring, resampled sizes, new text, fades and drawings that
// appear and go; a frame where nothing changed draws nothing.
TEST(RendererTest, DrawingOnlyWhatChangedLeavesTheSamePixels) {
  Screen screen;
  SoftwareTarget whole, damaged;
  ASSERT_TRUE(whole.sdl && damaged.sdl) << SDL_GetError();
  damaged.renderer->KeepFrames(true);
  int partial = 0;
  for (int frame = 0; frame < 60; ++frame) {
    screen.Change(frame);
    screen.engine.Step(1.0f / 60);
    whole.renderer->Draw(screen.engine);
    damaged.renderer->Draw(screen.engine);
    ASSERT_EQ(whole.renderer->Damage().size(), 1u);
    const bool all = damaged.DrewWhole();
    if (!all) ++partial;
    EXPECT_TRUE(frame > 0 || all) << "the first frame is drawn whole";
    const PixelDifference differ = Difference(whole.Pixels(), damaged.Pixels());
    ASSERT_EQ(differ.count, 0u) << "frame " << frame << ", " << damaged.renderer->Damage().size()
                                << " damaged parts, first at " << differ.x << "," << differ.y;
  }
  EXPECT_GT(partial, 40);

  damaged.renderer->Draw(screen.engine);
  EXPECT_TRUE(damaged.renderer->Damage().empty()) << "nothing changed";
  damaged.renderer->Invalidate();
  damaged.renderer->Draw(screen.engine);
  ASSERT_EQ(damaged.renderer->Damage().size(), 1u);
  EXPECT_EQ(damaged.renderer->Damage()[0].w, 1280);
}

// A step gone wrong can leave a drawing far off the canvas, or not a number at all. Whatever SDL
// makes of it, the frames drawn in parts still match the frames drawn whole, before and after.
TEST(RendererTest, DrawingsFarOffOrNotANumberLeaveNoStalePixels) {
  engine::TestClock clock;
  engine::SilentAudioService audio;
  engine::Engine engine{engine::Services{&clock, &audio, [] { return false; }}};
  engine::Node* wild = nullptr;
  engine::Node* turner = nullptr;
  engine.scenes().Register("S", [&](engine::SceneContext& scene) {
    engine::Node& ground = scene.root.AddChild("Ground");
    ground.SetRect(0, 0, 1280, 720);
    ground.AddComponent<engine::ui::Panel>(engine::palette::Grass).outlined = false;
    wild = &scene.root.AddChild("Wild");
    wild->AddComponent<engine::ui::Panel>(engine::palette::Fire).outlined = false;
    turner = &scene.root.AddChild("Turner");
    turner->SetRect(600, 300, 128, 128);
    turner->AddComponent<engine::ui::Image>(Doodle(32, 32, 5));
  });
  engine.scenes().Load("S");
  SoftwareTarget whole, damaged;
  ASSERT_TRUE(whole.sdl && damaged.sdl) << SDL_GetError();
  damaged.renderer->KeepFrames(true);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    engine::Rect rect;
    float degrees;
  } frames[] = {
      {{100, 100, 200, 200}, 0},    {{-2e9f, -2e9f, 4e9f, 4e9f}, 0}, {{100, 100, 200, 200}, 0},
      {{-1e30f, 50, 2e30f, 80}, 0}, {{100, 100, 200, 200}, 0},       {{nan, 100, 200, 200}, 0},
      {{100, 100, inf, 200}, 0},    {{100, 100, 200, 200}, nan},     {{100, 100, 200, 200}, 1e30f},
      {{100, 100, 200, 200}, 0},    {{100, 100, 200, 200}, 0},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    wild->SetRect(frames[i].rect);
    turner->rotation = frames[i].degrees;
    engine.Step(1.0f / 60);
    whole.renderer->Draw(engine);
    damaged.renderer->Draw(engine);
    const PixelDifference differ = Difference(whole.Pixels(), damaged.Pixels());
    ASSERT_EQ(differ.count, 0u) << "frame " << i << ", first at " << differ.x << "," << differ.y;
  }
}

}  // namespace
}  // namespace doodle::app
