/*
 * Builds the title's backdrop out of flat panels and one generated picture, and decodes the sample
 * characters' pictures. AddSky adds its parts from back to front: sky bands, clouds, hills,
 * ground. After that only the clouds change, each moved by its own CloudDrift.
 */
#include "shell/ShellArt.h"

#include <memory>
#include <tuple>

#include "core/SamplePictures.h"
#include "engine/Log.h"
#include "engine/Scenery.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "platform/Png.h"
#include "sceneutil/Layout.h"

namespace doodle::shell::art {
namespace {

namespace palette = engine::palette;
namespace layout = sceneutil::layout;

// Clouds drift to the right and come back from the left.
class CloudDrift : public engine::Behaviour {
 public:
  explicit CloudDrift(float speed) : speed_(speed) {}
  void Update(float dt) override {
    node().position.x += speed_ * dt;
    // The cloud restarts a full width left of the canvas, so it slides in instead of popping up:
    // one 160 wide comes back at x = -160.
    if (node().position.x > engine::kCanvasWidth) node().position.x = -node().size.x;
  }

 private:
  float speed_;
};

}  // namespace

engine::PicturePtr SamplePicture(int kind) {
  // Checked before the lookup, so a kind outside the table gives null and never reaches
  // SamplePicturePng.
  if (kind < 0 || kind >= core::kSamplePictureCount) return nullptr;
  auto picture = platform::DecodePng(core::SamplePicturePng(kind));
  if (!picture) {
    engine::Log::Warning("sample picture " + std::to_string(kind) + " does not decode: " + picture.message());
    return nullptr;
  }
  return std::make_shared<engine::Picture>(std::move(*picture));
}

namespace {

constexpr float kHillsTop = 464;

// Two rows of rounded hills, one UI pixel per picture pixel, on the sky's own colour: an opaque
// picture is copied without blending, which the software renderer does far faster.
engine::PicturePtr HillsPicture() {
  // Built on the first call and shared by every later one, so the pixel loops run once per
  // process.
  static const engine::PicturePtr picture = [] {
    constexpr int kUi = 4;
    // The picture is 320 by 64 pixels: 1280 / 4 across and (720 - 464) / 4 down.
    auto hills =
        std::make_shared<engine::Picture>(1280 / kUi, static_cast<int>(720 - kHillsTop) / kUi, palette::Sky.ToRgba8());
    hills->pointFilter = true;
    const engine::Rgba8 far = palette::Forest.ToRgba8(), near = palette::Grass.ToRgba8();
    for (int x = 0; x < hills->width(); ++x)
      for (int y = 0; y < hills->height(); ++y) {
        if (y < engine::HillHeight(x, 44, 12, 21.0f, 0.4f)) hills->Set(x, y, far);
        // Set after the far row, so the near hills cover the far ones wherever both reach.
        if (y < engine::HillHeight(x, 36, 8, 13.0f, 2.3f)) hills->Set(x, y, near);
      }
    return hills;
  }();
  return picture;
}

}  // namespace

void AddSky(engine::Node& root) {
  layout::AddPanel(root, "Sky", {0, 0, 1280, 720}, palette::Sky, layout::kFlat);
  layout::AddPanel(root, "SkyTop", {0, 0, 1280, 96}, palette::Sea, layout::kFlat);
  layout::AddPanel(root, "SkyBand", {0, 96, 1280, 48}, palette::WithAlpha(palette::Sea, 0.5f), layout::kFlat);
  int index = 0;
  for (auto [x, y, w] : {std::tuple{80.0f, 152.0f, 160.0f}, {560.0f, 120.0f, 120.0f}, {960.0f, 184.0f, 200.0f}}) {
    engine::Node& cloud =
        layout::AddPanel(root, "Cloud" + std::to_string(index), {x, y, w, 40}, palette::White, layout::kFlat);
    // The puff is a child of the cloud, so it drifts along. For w = 160 it starts at 40 and is 80
    // wide, centred on top.
    layout::AddPanel(cloud, "Puff", {w / 4, -16, w / 2, 16}, palette::White, layout::kFlat);
    // The index grows here, after it has named the cloud, and gives speeds of 8, 12 and 16.
    cloud.AddComponent<CloudDrift>(8.0f + 4 * index++);
  }
  engine::Node& hills = root.AddChild("Hills");
  hills.SetRect(0, kHillsTop, 1280, 720 - kHillsTop);
  hills.AddComponent<engine::ui::Image>(HillsPicture());
  layout::AddPanel(root, "Ground", {0, 592, 1280, 128}, palette::Grass, layout::kFlat);
  layout::AddPanel(root, "GroundEdge", {0, 592, 1280, 8}, palette::Forest, layout::kFlat);
}

}  // namespace doodle::shell::art
