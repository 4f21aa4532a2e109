#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/GameWindow.h"
#include "app/Renderer.h"
#include "app/TextCache.h"
#include "core/Const.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "strategy/StrategySamples.h"
#include "strategy/scene/StrategyBattleScene.h"

namespace {

using namespace doodle;
using strategy::Side;

constexpr int kUnitsPerSide = 100;

// One drawn frame of the battle with 100 units a side in SDL's software renderer, in the game's
// own window (under Xvfb when there is no screen). The frame's p99 is a counter beside the mean,
// with and without the present to the window.
void BM_StrategyRenderedFrame(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video (run under Xvfb)");
    return;
  }
  app::AppOptions options;
  options.softwareRenderer = true;
  auto window = app::GameWindow::Open(options, false);
  if (!window) {
    state.SkipWithError(window.message().c_str());
    return;
  }
  SDL_Renderer* sdl = (*window)->renderer();
  {
    engine::TestClock clock;
    engine::SilentAudioService audio;
    engine::Engine engine(engine::Services{&clock, &audio, [] { return true; }});
    strategy::RegisterStrategyBattleScene(engine.scenes(), [](engine::Engine&) {
      strategy::StrategySceneSetup setup;
      strategy::StrategySamples::FillMissingSides(setup.def);
      setup.def.castleLifeLeft = setup.def.castleLifeRight = 1000000000;
      return setup;
    });
    engine::Random::Global().InitState(1);
    (void)engine.scenes().Load(strategy::kStrategyBattleSceneName);
    engine.Step(1.0f / 60);
    strategy::StrategyBattle& battle = strategy::StrategyBattleManager::instance->Battle();
    const core::CharactorPtr member = core::Const::GetSampleChara(2);
    for (int i = 0; i < kUnitsPerSide; ++i)
      for (Side side : {Side::Left, Side::Right}) {
        const float dir = side == Side::Left ? -1.0f : 1.0f;
        const engine::Vec2 at{dir * (0.5f + static_cast<float>(i % 10) * 0.82f),
                              0.45f + static_cast<float>(i / 10) * 0.82f};
        battle.SpawnUnit(side, false, at)
            .Init(
                std::make_shared<core::Charactor>(*member), [](strategy::CharaForStrategy&) {}, -dir,
                [] { return 100; });
      }
    for (int i = 0; i < 30; ++i) engine.Step(1.0f / 60);
    app::Renderer renderer(sdl, app::TextCache::DefaultFontFile());
    // As the game draws: only what changed, where the window keeps its pixels.
    renderer.KeepFrames((*window)->keepsFrames());
    std::vector<double> frames;
    // The frame without handing it to the window: what the game itself spends.
    std::vector<double> ours;
    double stepping = 0, drawing = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
      return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
      const auto start = Clock::now();
      engine.Step(1.0f / 60);
      const auto stepped = Clock::now();
      (*window)->BeginCanvas();
      renderer.Draw(engine);
      // SDL draws what was queued when it is flushed: that is still the game's own time.
      SDL_RenderFlush(sdl);
      const auto drawn = Clock::now();
      (*window)->Present(renderer.Damage());
      stepping += ms(start, stepped);
      drawing += ms(stepped, drawn);
      ours.push_back(ms(start, drawn));
      frames.push_back(ms(start, Clock::now()));
    }
    const double count = static_cast<double>(std::max<size_t>(frames.size(), 1));
    state.counters["step_ms"] = stepping / count;
    state.counters["draw_ms"] = drawing / count;
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
      state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
      state.counters["p50_ms"] = frames[frames.size() / 2];
      std::sort(ours.begin(), ours.end());
      state.counters["p99_before_present_ms"] = ours[std::min(ours.size() - 1, ours.size() * 99 / 100)];
    }
    state.counters["units"] = static_cast<double>(battle.Units().size());
  }
  window->reset();
  SDL_Quit();
}
BENCHMARK(BM_StrategyRenderedFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
