/*
 * Times the title scene without a window in two ways: one steady frame over an in-memory store,
 * and a whole start from opening an SQLite data folder to the first stepped frame. Each folder is
 * filled once per character count, converted by an untimed first start, and then shared by both
 * cold-start benchmarks. The store and the ad controller are process-wide, so they are set up
 * before the scene loads, and a run that finishes takes them down again for the next one.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "core/ApplicationUtility.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"
#include "shell/AdBaseController.h"
#include "shell/HouseAdService.h"
#include "shell/ShellScenes.h"
#include "store/LocalStore.h"
#include "store/Repository.h"
#include "store/RepositoryCharactor.h"

namespace {

using namespace doodle;

// One frame of the title scene headless: the treasure countdown, the buttons, the drifting sky.
void BM_TitleStep(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::TestClock clock;
  engine::SilentAudioService audio;
  engine::Engine engine(engine::Services{&clock, &audio, [] { return false; }});
  // The clock lives on the stack, so the deleter does nothing: dropping the last reference must
  // not free it.
  std::shared_ptr<const engine::Clock> sharedClock(&clock, [](const engine::Clock*) {});
  store::Repository::Install({std::make_shared<platform::MemoryPreferenceStore>(), sharedClock, "", nullptr});
  shell::AdBaseController::Install(std::make_shared<shell::HouseAdService>(engine), {});
  shell::ShellScenes::Register(engine);
  if (!engine.scenes().Load("Title")) {
    state.SkipWithError("the title does not load");
    return;
  }
  // Ten untimed frames keep the work of the first frames after the load out of the figure.
  for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
  for (auto _ : state) {
    // The clock moves by the same 1/60 s as the step, so 60 iterations are one second of title
    // time by either measure.
    clock.AdvanceSeconds(1.0 / 60);
    engine.Step(1.0f / 60);
  }
  state.counters["behaviours"] = static_cast<double>(engine.BehaviourCount());
  shell::AdBaseController::Uninstall();
  store::Repository::Uninstall();
  engine::Log::SetEnabled(true);
}
BENCHMARK(BM_TitleStep);

// A data folder holding `count` characters, as the game leaves it (one row per character).
std::filesystem::path FolderWith(int count) {
  // Removed again when the program ends: a 10,000-character folder is tens of megabytes.
  struct Folders {
    std::map<int, std::filesystem::path> byCount;
    ~Folders() {
      std::error_code ec;
      // The error_code overload reports a failed removal instead of throwing, which in a
      // destructor would end the program.
      for (const auto& [n, folder] : byCount) std::filesystem::remove_all(folder, ec);
    }
  };
  static Folders folders;
  auto& folder = folders.byCount[count];
  // A new map entry is an empty path, so a non-empty one means this size was already requested.
  if (!folder.empty()) return folder;
  folder = std::filesystem::temp_directory_path() /
           ("doodle-title-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count));
  std::filesystem::remove_all(folder);
  auto opened = platform::SqlitePreferenceStore::Open(folder);
  if (!opened) throw std::runtime_error(opened.message());
  // Seeding with the count gives a size the same pictures on each run of the same build.
  std::mt19937 random(static_cast<unsigned>(count));
  std::uniform_int_distribution<int> byte(0, 255);
  store::RepositoryCharactor doc, rates;
  for (int i = 0; i < count; ++i) {
    engine::Picture picture(50, 50);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x)
        picture.Set(x, y, {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(x * 5), 90, 255});
    auto c = std::make_shared<core::Charactor>();
    // The base has twelve digits, so the last group keeps its UUID length: i = 42 gives
    // 100000000042.
    c->id = "00000000-0000-4000-8000-" + std::to_string(100000000000 + i);
    c->base64image = core::ApplicationUtility::ToBase64Png(picture);
    c->name = "らくがき";
    c->maxHitPoint = c->hitPoint = 500;
    doc.charactors.push_back(c);
    rates.rates.emplace_back(c->id, 1500, 0);
  }
  (void)(*opened)->Set(store::Repository::KEY_CHARACTOR, doc.ToJson());
  (void)(*opened)->Set(store::Repository::KEY_RATE, rates.ToJson());
  // Lets go of this store before LocalStore opens the same folder.
  opened->reset();
  // The first start converts; every measured start after it is an ordinary one.
  auto clock = std::make_shared<engine::TestClock>();
  if (!store::LocalStore::Start(folder, clock)) throw std::runtime_error("the bench store does not open");
  store::LocalStore::Stop();
  return folder;
}

// From opening the data folder to the first drawn-ready frame of the title, headless. With
// `everything`, the title's picture is picked the old way, from the whole list.
void ColdStart(benchmark::State& state, bool everything) {
  engine::Log::SetEnabled(false);
  // Filling the folder happens before the loop, so its cost is not timed.
  const auto folder = FolderWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto clock = std::make_shared<engine::TestClock>();
    if (!store::LocalStore::Start(folder, clock)) {
      state.SkipWithError("the store does not open");
      break;
    }
    if (everything) benchmark::DoNotOptimize(store::Repository::GetCharactors());
    engine::SilentAudioService audio;
    auto engine = std::make_unique<engine::Engine>(engine::Services{clock.get(), &audio, [] { return false; }});
    shell::AdBaseController::Install(std::make_shared<shell::HouseAdService>(*engine), {});
    shell::ShellScenes::Register(*engine);
    if (!engine->scenes().Load("Title")) state.SkipWithError("the title does not load");
    engine->Step(1.0f / 60);
    // Teardown is untimed. The ad service was built on the engine, so it is uninstalled before the
    // engine is destroyed.
    state.PauseTiming();
    shell::AdBaseController::Uninstall();
    engine.reset();
    store::LocalStore::Stop();
    state.ResumeTiming();
  }
  engine::Log::SetEnabled(true);
}
void BM_ColdStartToTitle(benchmark::State& state) { ColdStart(state, false); }
void BM_ColdStartReadingEveryCharacter(benchmark::State& state) { ColdStart(state, true); }
// The argument is the number of stored characters.
BENCHMARK(BM_ColdStartToTitle)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartReadingEveryCharacter)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
