/*
 * Times the engine on a synthetic menu, once for a full frame and once for hit testing alone.
 * BuildMenu is registered as a scene builder and runs when the scene is loaded, filling the root
 * with tiles, labels and moving pictures. The step case moves the pointer before each step, so
 * input, sequences, animators and layout share one scene. The hit test case steps once and then
 * only queries points.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace {

using namespace doodle::engine;

class Bobber : public Behaviour {
 public:
  // Never finishes by itself. up_ starts false, so y goes +4 after 0.25 s, back by 4 after 0.5 s,
  // and so on; the node swings between two positions and does not wander off.
  Sequence Bob() {
    for (;;) {
      co_await Seconds{0.25f};
      node().position.y += up_ ? -4 : 4;
      up_ = !up_;
    }
  }
  void Start() override { StartSequence(Bob()); }
  void Update(float dt) override { node().rotation += dt; }

 private:
  bool up_ = false;
};

// A menu of about 200 nodes: panels, a grid of 64 tiles (image, label, button), animators and
// sequences, with the mouse moving over it every frame.
void BuildMenu(SceneContext& scene) {
  Node& background = scene.root.AddChild("Background");
  background.fillParent = true;
  background.AddComponent<ui::Panel>();
  Node& grid = scene.root.AddChild("Grid");
  grid.SetRect(32, 96, 1216, 560);
  auto& layout = grid.AddComponent<ui::Grid>();
  // Eight columns need 8 * 144 + 7 * 8 = 1208 of the grid's 1216 units of width.
  layout.cellSize = {144, 96};
  layout.spacing = {8, 8};
  for (int i = 0; i < 64; ++i) {
    // Each tile brings three nodes: itself, the picture and the label. With the background, the
    // grid and eight clouds the builder adds 2 + 64 * 3 + 8 = 202.
    Node& tile = grid.AddChild("Tile" + std::to_string(i));
    tile.AddComponent<ui::Button>(ui::MultilingualText{"えらぶ", "Pick"});
    Node& picture = tile.AddChild("Picture");
    picture.SetRect(8, 8, 50, 50);
    picture.AddComponent<ui::Image>(std::make_shared<Picture>(50, 50));
    picture.AddComponent<Bobber>();
    Node& label = tile.AddChild("Label");
    label.SetRect(64, 8, 72, 32);
    label.AddComponent<ui::Text>("No." + std::to_string(i), 16);
  }
  for (int i = 0; i < 8; ++i) {
    Node& cloud = scene.root.AddChild("Cloud" + std::to_string(i));
    cloud.SetRect(i * 160.0f, 16, 96, 48);
    cloud.AddComponent<ui::Image>(Color{1, 1, 1, 1});
    // Each cloud gets a clip of its own because the keys hold absolute positions: cloud 2 goes
    // from x 320 to 384.
    auto& animator = cloud.AddComponent<Animator>(std::vector<AnimationClip>{
        {"Drift", 4, true, {{"x", {{0, i * 160.0f}, {4, i * 160.0f + 64}}}}, {{2, "Half"}}}});
    animator.defaultClip = "Drift";
  }
}

// Counts the node itself and everything below it, so a leaf gives 1.
size_t CountNodes(const Node& node) {
  size_t count = 1;
  for (auto& child : node.children()) count += CountNodes(*child);
  return count;
}

void BM_EngineStepMenu(benchmark::State& state) {
  Engine engine;
  engine.scenes().Register("Menu", BuildMenu);
  if (!engine.scenes().Load("Menu")) state.SkipWithError("menu did not load");
  int frame = 0;
  for (auto _ : state) {
    // Seven units a frame, wrapped at the screen width: frame 182 is at 1274 and frame 183 at 1281
    // % 1280 = 1.
    float x = static_cast<float>(frame * 7 % 1280);
    engine.input().PushPointerMove(Input::kMouse, x, 360);
    engine.Step(1.0f / 60.0f);
    ++frame;
  }
  state.counters["nodes"] = static_cast<double>(CountNodes(engine.scenes().Find("Menu")->root()));
}
BENCHMARK(BM_EngineStepMenu);

void BM_HitTestMenu(benchmark::State& state) {
  Engine engine;
  engine.scenes().Register("Menu", BuildMenu);
  if (!engine.scenes().Load("Menu")) state.SkipWithError("menu did not load");
  // One untimed step, so that the work of a first frame is not charged to the hit tests.
  engine.Step(1.0f / 60.0f);
  float x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.HitTest({x, 400}));
    // Steps of 13 give a fixed cycle of 100 points, 0 to 1287, before x returns to 0.
    x = x >= 1279 ? 0 : x + 13;
  }
}
BENCHMARK(BM_HitTestMenu);

}  // namespace

BENCHMARK_MAIN();
