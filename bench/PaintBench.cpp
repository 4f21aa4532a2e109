#include <benchmark/benchmark.h>

#include "core/CharactorGenerator.h"
#include "engine/Clock.h"
#include "engine/Picture.h"
#include "engine/Random.h"
#include "paint/BucketFill.h"
#include "paint/DrawingPreview.h"
#include "paint/MyCanvas.h"
#include "paint/ScissorCanvas.h"
#include "platform/MemoryPreferenceStore.h"
#include "store/Repository.h"

namespace {

using doodle::engine::Picture;
using doodle::engine::Rgba8;
using doodle::paint::BucketFill;
using doodle::paint::MyCanvas;

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kWall{0, 0, 255, 255};

// One corridor winding through every other row: the longest path a fill can take.
Picture CorridorMaze() {
  Picture maze(50, 50, kWall);
  for (int y = 0; y < 50; y += 2)
    for (int x = 0; x < 50; ++x) maze.Set(x, y, {});
  for (int y = 1; y < 49; y += 2) maze.Set(y % 4 == 1 ? 49 : 0, y, {});
  return maze;
}

void BM_BucketFillEmptyCanvas(benchmark::State& state) {
  const Picture empty(50, 50);
  for (auto _ : state) {
    Picture picture = empty;
    benchmark::DoNotOptimize(BucketFill::Fill(picture, 25, 25, kRed));
  }
}
BENCHMARK(BM_BucketFillEmptyCanvas);

void BM_BucketFillCorridorMaze(benchmark::State& state) {
  const Picture maze = CorridorMaze();
  for (auto _ : state) {
    Picture picture = maze;
    benchmark::DoNotOptimize(BucketFill::Fill(picture, 0, 0, kRed));
  }
}
BENCHMARK(BM_BucketFillCorridorMaze);

// A bucket tap through the whole canvas path: pointer events, undo step, fill.
void BM_BucketTapOnCanvas(benchmark::State& state) {
  MyCanvas canvas;
  canvas.tools().SelectBaketsu();
  bool red = false;
  for (auto _ : state) {
    red = !red;
    canvas.tools().SetColor(red ? doodle::engine::Color{1, 0, 0, 1} : doodle::engine::Color{0, 0, 1, 1});
    canvas.OnPointerDown(0, {25, 25});
    canvas.OnPointerUp(0, {25, 25});
  }
  benchmark::DoNotOptimize(canvas.GetNowAppliedTexture2D().At(0, 0));
}
BENCHMARK(BM_BucketTapOnCanvas);

// A diagonal pencil stroke corner to corner: 100 interpolated steps plus the undo step.
void BM_StrokeAcrossCanvas(benchmark::State& state) {
  MyCanvas canvas;
  for (auto _ : state) {
    canvas.OnPointerDown(0, {0.5f, 0.5f});
    canvas.OnDrag(0, {25.5f, 25.5f});
    canvas.OnDrag(0, {49.5f, 49.5f});
    canvas.OnPointerUp(0, {49.5f, 49.5f});
    // Alternate colours so that every stroke changes pixels and records a step.
    const auto c = canvas.tools().Color();
    canvas.tools().SetColor({1 - c.r, 0, 0, 1});
  }
}
BENCHMARK(BM_StrokeAcrossCanvas);

void BM_UndoRedo(benchmark::State& state) {
  MyCanvas canvas;
  for (int i = 0; i < 10; ++i) {
    canvas.OnPointerDown(0, {i + 0.5f, 0.5f});
    canvas.OnPointerUp(0, {i + 0.5f, 0.5f});
  }
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) canvas.Undo();
    for (int i = 0; i < 10; ++i) canvas.Redo();
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_UndoRedo);

// The scissors: a square outline, its region test and the cut of a full drawing.
void BM_ScissorSquareCut(benchmark::State& state) {
  for (auto _ : state) {
    MyCanvas canvas;
    canvas.refreshCanvasImageSpriteByTexture2d(Picture(50, 50, kRed));
    doodle::paint::ScissorCanvas scissors;
    scissors.Show(canvas, nullptr);
    scissors.OnPointerDown(0, {10.5f, 10.5f});
    scissors.OnDrag(0, {39.5f, 10.5f});
    scissors.OnDrag(0, {39.5f, 39.5f});
    scissors.OnDrag(0, {10.5f, 39.5f});
    scissors.OnPointerUp(0, {10.5f, 10.5f});
    benchmark::DoNotOptimize(canvas.GetNowAppliedTexture2D().At(0, 0));
  }
}
BENCHMARK(BM_ScissorSquareCut);

// The live preview beside the canvas: generation without storing.
void BM_DrawingPreview(benchmark::State& state) {
  Picture picture = CorridorMaze();
  for (auto _ : state) {
    auto preview = doodle::paint::DrawingPreview::Of(picture, doodle::core::LANGUAGE::ENGLISH);
    benchmark::DoNotOptimize(preview.ok());
  }
}
BENCHMARK(BM_DrawingPreview);

// What the preview cost when it ran a whole generation (PNG encode, picture decode, GUID).
void BM_PreviewByWholeGeneration(benchmark::State& state) {
  Picture picture = CorridorMaze();
  const doodle::engine::TestClock clock;
  for (auto _ : state) {
    const doodle::engine::Random saved = doodle::engine::Random::Global();
    auto c = doodle::core::CharactorGenerator::Generate(picture, doodle::core::LANGUAGE::ENGLISH, clock);
    doodle::engine::Random::Global() = saved;
    benchmark::DoNotOptimize((*c)->GetCost());
  }
}
BENCHMARK(BM_PreviewByWholeGeneration);

// Anchor: the same answers worked out by hand from the pixels, with nothing around them.
void BM_PreviewAnchorFromPixels(benchmark::State& state) {
  using doodle::core::CharactorGenerator;
  Picture picture = CorridorMaze();
  for (auto _ : state) {
    const doodle::engine::Random saved = doodle::engine::Random::Global();
    const int32_t seed = *CharactorGenerator::Seed(picture);
    std::string name = CharactorGenerator::getRandomName(seed, doodle::core::LANGUAGE::ENGLISH);
    const auto s = CharactorGenerator::DrawStatistics();
    doodle::engine::Random::Global() = saved;
    const auto element = doodle::core::Charactor::VoteZokusei(picture);
    const float sum = s.hitPoint / 999.0f + s.attackPoint / 100.0f + s.diffencePoint / 100.0f + s.speedPoint / 100.0f +
                      s.hissatsuHatsudoRate / 30.0f + s.hitRate / 99.0f + s.dodgeRate / 50.0f;
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(element);
    benchmark::DoNotOptimize(doodle::core::Charactor::RankOfSum(sum));
  }
}
BENCHMARK(BM_PreviewAnchorFromPixels);

// Finish on the paint scene: generation, the duplicate check against every stored character, and
// the store (with its new rating record), over a roster of 100.
void BM_FinishWith100Stored(benchmark::State& state) {
  using doodle::store::Repository;
  const auto folder = std::filesystem::temp_directory_path() / "doodle-paint-bench";
  Repository::Install({std::make_shared<doodle::platform::MemoryPreferenceStore>(),
                       std::make_shared<doodle::engine::TestClock>(), folder, nullptr});
  auto drawing = [](int seed) {
    Picture picture(50, 50);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x)
        if ((x * 7 + y * 13 + seed) % 5 != 0)
          picture.Set(x, y,
                      {static_cast<uint8_t>(seed * 37), static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 5), 255});
    return picture;
  };
  for (int i = 0; i < 100; ++i) {
    auto c = doodle::core::Charactor::GenerateCharactor(drawing(i), doodle::core::LANGUAGE::ENGLISH);
    if (!c || !Repository::MergeCharactor(*c)) {
      state.SkipWithError("cannot fill the roster");
      return;
    }
  }
  const Picture finished = drawing(1000);
  for (auto _ : state) {
    auto c = doodle::core::Charactor::GenerateCharactor(finished, doodle::core::LANGUAGE::ENGLISH);
    auto stored = Repository::GetCharactors();
    bool duplicate = false;
    for (const auto& other : *stored) duplicate = duplicate || other->base64image == (*c)->base64image;
    if (duplicate || !Repository::MergeCharactor(*c)) {
      state.SkipWithError("finish failed");
      break;
    }
    state.PauseTiming();
    (void)Repository::RemoveCharactor(*c);
    state.ResumeTiming();
  }
  Repository::Uninstall();
}
BENCHMARK(BM_FinishWith100Stored)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
