/*
 * Times whole headless battles and single frames of the battle scene with Google Benchmark. The
 * battle cases build one BattleDef before the loop, then construct and run a fresh HeadlessBattle
 * in each iteration and add up the rounds it consumed. The frame case keeps one engine alive,
 * advances a test clock, steps the scene and loads it again once the rules report the end. Fixed
 * seeds start each case from the same random state whenever the library calls it.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleScene.h"
#include "battle/rules/HeadlessBattle.h"
#include "core/Const.h"
#include "engine/Engine.h"

namespace {

using doodle::battle::BattleDef;
using doodle::battle::HeadlessBattle;
using doodle::core::Charactor;
using doodle::core::CharactorPtr;
using BattleType = doodle::core::Const::BattleType;

// Copies the sample into a new object, so the fighters are not the objects GetSampleChara returns.
CharactorPtr Sample(int kind) { return std::make_shared<Charactor>(*doodle::core::Const::GetSampleChara(kind)); }

BattleDef Def(BattleType type, std::vector<CharactorPtr> fighters) {
  BattleDef def;
  def.type = type;
  // The count is read before the vector is moved from on the next line; swapped, the rates could
  // come out empty. Two fighters give {1500, 1500}.
  def.rates.assign(fighters.size(), 1500);
  def.charactors = std::move(fighters);
  return def;
}

// One headless duel between sample kinds 1 and 2, start to end, on one core.
void BM_HeadlessDuel(benchmark::State& state) {
  const BattleDef def = Def(BattleType::VsLocal, {Sample(1), Sample(2)});
  const bool keepLog = state.range(0) != 0;
  // Seeded once per call and not per iteration, so successive duels differ while the whole series
  // repeats.
  doodle::engine::Random::Global().InitState(1);
  int64_t rounds = 0;
  for (auto _ : state) {
    HeadlessBattle battle(def, keepLog);
    rounds += battle.Run().ConsumedRoundCount();
    benchmark::DoNotOptimize(rounds);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rounds/duel"] = static_cast<double>(rounds) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessDuel)->ArgName("log")->Arg(0)->Arg(1);

// A battle royale of eight sample characters.
void BM_BattleRoyale8(benchmark::State& state) {
  std::vector<CharactorPtr> fighters;
  for (int kind = 1; kind <= 8; ++kind) fighters.push_back(Sample(kind));
  const BattleDef def = Def(BattleType::BattleRoyal, fighters);
  doodle::engine::Random::Global().InitState(1);
  int64_t rounds = 0;
  for (auto _ : state) {
    HeadlessBattle battle(def);
    rounds += battle.Run().ConsumedRoundCount();
    benchmark::DoNotOptimize(rounds);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rounds/fight"] = static_cast<double>(rounds) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BattleRoyale8);

// One frame of the battle scene headless (a sample duel): rules, stage clips, cameras, meters and
// damage numbers. A finished duel is started again outside the timing.
void BM_BattleSceneFrame(benchmark::State& state) {
  doodle::engine::TestClock clock;
  doodle::engine::SilentAudioService audio;
  doodle::engine::Engine engine(doodle::engine::Services{&clock, &audio, {}});
  doodle::engine::Random rules(1);
  doodle::battle::RegisterBattleScene(engine.scenes(), [&rules](doodle::engine::Engine&) {
    doodle::battle::BattleSceneSetup setup;
    setup.hooks.services = std::make_shared<doodle::battle::HeadlessServices>();
    setup.hooks.rulesRandom = &rules;
    return setup;
  });
  constexpr float kFrame = 1.0f / 60.0f;
  // Also used for every restart, so the first duel and the later ones are set up the same way.
  auto start = [&engine] { (void)engine.scenes().Load(doodle::battle::kBattleSceneName); };
  start();
  auto* manager = engine.FindComponent<doodle::battle::BattleManager>();
  // Starts at 1 for the duel loaded above. With 3000 frames and two restarts the counter shows
  // 3000 / 3 = 1000 frames per duel, the last duel counting even if it was cut short.
  int64_t fights = 1;
  for (auto _ : state) {
    clock.AdvanceSeconds(kFrame);
    engine.Step(kFrame);
    if (manager->Rules()->IsFinished()) {
      state.PauseTiming();
      start();
      engine.Step(kFrame);
      // Looked up again because the pointer held so far was taken before the reload.
      manager = engine.FindComponent<doodle::battle::BattleManager>();
      ++fights;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames/duel"] = static_cast<double>(state.iterations()) / static_cast<double>(fights);
}
BENCHMARK(BM_BattleSceneFrame);

}  // namespace

BENCHMARK_MAIN();
