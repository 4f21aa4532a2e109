// A roster page: ten items created, their pictures decoded, laid out and stepped once.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Const.h"
#include "engine/Engine.h"
#include "engine/ui/Grid.h"
#include "roster/ChooseCharactor.h"

namespace {

using namespace doodle;

void BM_RosterPage(benchmark::State& state) {
  engine::Engine engine;
  engine.scenes().Register("Bench", [](engine::SceneContext&) {});
  (void)engine.scenes().Load("Bench");
  engine::Node& root = engine.scenes().Find("Bench")->root();
  std::vector<core::CharactorPtr> charactors;
  for (int kind = 1; kind <= 10; ++kind) charactors.push_back(core::Const::GetSampleChara(kind));
  for (auto _ : state) {
    engine::Node& grid = root.AddChild("Grid");
    grid.AddComponent<engine::ui::Grid>().columns = 5;
    int rank = 1;
    for (const auto& c : charactors) {
      // A fresh copy, so every page decodes its pictures as a page turn does for new entries.
      auto copy = std::make_shared<core::Charactor>(*c);
      auto& item = roster::ChooseCharactor::Create(grid, "Chara" + std::to_string(rank));
      item.Init(
          copy, nullptr, nullptr, [rank](roster::IntReceiver r) { r(rank); }, [](roster::IntReceiver r) { r(1500); });
      ++rank;
    }
    engine.Step(1.0f / 60);
    grid.Destroy();
    engine.Step(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_RosterPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
