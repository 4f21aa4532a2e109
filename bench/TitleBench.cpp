#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "shell/AdBaseController.h"
#include "shell/HouseAdService.h"
#include "shell/ShellScenes.h"
#include "store/Repository.h"

namespace {

using namespace doodle;

// One frame of the title scene headless: the treasure countdown, the buttons, the drifting sky.
void BM_TitleStep(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::TestClock clock;
  engine::SilentAudioService audio;
  engine::Engine engine(engine::Services{&clock, &audio, [] { return false; }});
  std::shared_ptr<const engine::Clock> sharedClock(&clock, [](const engine::Clock*) {});
  store::Repository::Install({std::make_shared<platform::MemoryPreferenceStore>(), sharedClock, "", nullptr});
  shell::AdBaseController::Install(std::make_shared<shell::HouseAdService>(engine), {});
  shell::ShellScenes::Register(engine);
  if (!engine.scenes().Load("Title")) {
    state.SkipWithError("the title does not load");
    return;
  }
  for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
  for (auto _ : state) {
    clock.AdvanceSeconds(1.0 / 60);
    engine.Step(1.0f / 60);
  }
  state.counters["behaviours"] = static_cast<double>(engine.BehaviourCount());
  shell::AdBaseController::Uninstall();
  store::Repository::Uninstall();
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_TitleStep);

}  // namespace

BENCHMARK_MAIN();
