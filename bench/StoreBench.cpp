// The local store's reads and writes of the character document next to what they are built on:
// the bare SQLite read of the same text and the bare JSON parse of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/Base64.h"
#include "platform/Json.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/Png.h"
#include "platform/SqlitePreferenceStore.h"
#include "store/Repository.h"
#include "store/RepositoryCharactor.h"

namespace {

using namespace doodle;

// A drawing-like 50 × 50 picture: flat blocks of colour with speckles, so PNG does not flatter it.
std::string RandomPicture(std::mt19937& random) {
  engine::Picture picture(50, 50);
  std::uniform_int_distribution<int> byte(0, 255);
  const engine::Rgba8 palette[] = {{255, 255, 255, 255},
                                   {20, 20, 20, 255},
                                   {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)), 90, 255}};
  std::uniform_int_distribution<int> pick(0, 2), speckle(0, 9);
  for (int by = 0; by < 50; by += 5)
    for (int bx = 0; bx < 50; bx += 5) {
      const engine::Rgba8 block = palette[pick(random)];
      for (int y = by; y < by + 5; ++y)
        for (int x = bx; x < bx + 5; ++x)
          picture.Set(x, y,
                      speckle(random) ? block
                                      : engine::Rgba8{static_cast<uint8_t>(byte(random)),
                                                      static_cast<uint8_t>(byte(random)), block.b, 255});
    }
  return platform::EncodeBase64(platform::EncodePng(picture));
}

core::CharactorPtr RandomCharactor(std::mt19937& random, int index) {
  auto c = std::make_shared<core::Charactor>();
  c->id = "00000000-0000-4000-8000-" + std::to_string(100000000000 + index);
  c->base64image = RandomPicture(random);
  c->name = "らくがき" + std::to_string(index);
  c->birthDay = 638'000'000'000'000'000 + index;
  c->maxHitPoint = c->hitPoint = 500 + index % 500;
  c->attackPoint = 100;
  c->hissatsuAttackPoint = 200;
  c->diffencePoint = 50;
  c->maxSpeedPoint = c->speedPoint = 30;
  c->hissatsuHatsudoRate = 10;
  c->hitRate = 90;
  c->dodgeRate = 5;
  c->hissatsuwazaColor = 0.3f;
  c->hissatsuwazaName = "ひっさつ";
  return c;
}

// One data folder per size, filled once and reused by every benchmark of that size.
struct Dataset {
  std::filesystem::path folder;
  std::shared_ptr<platform::SqlitePreferenceStore> sqlite;
  std::shared_ptr<platform::MemoryPreferenceStore> memory;
  std::vector<core::CharactorPtr> charactors;
  std::string document;
};

std::shared_ptr<const engine::Clock> TheClock() {
  static auto clock = std::make_shared<engine::TestClock>();
  return clock;
}

Dataset& DatasetOf(int count) {
  static std::map<int, std::unique_ptr<Dataset>> datasets;
  auto& slot = datasets[count];
  if (slot) return *slot;
  engine::Log::SetEnabled(false);
  slot = std::make_unique<Dataset>();
  slot->folder = std::filesystem::temp_directory_path() /
                 ("doodle-store-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count));
  std::filesystem::remove_all(slot->folder);
  auto opened = platform::SqlitePreferenceStore::Open(slot->folder);
  if (!opened) throw std::runtime_error(opened.message());
  slot->sqlite = std::move(*opened);
  slot->memory = std::make_shared<platform::MemoryPreferenceStore>();
  std::mt19937 random(static_cast<unsigned>(count));
  store::RepositoryCharactor doc, rates;
  for (int i = 0; i < count; ++i) {
    doc.charactors.push_back(RandomCharactor(random, i));
    rates.rates.emplace_back(doc.charactors.back()->id, 1500 + i, 0);
  }
  slot->charactors = doc.charactors;
  slot->document = doc.ToJson();
  for (platform::PreferenceStore* s : {static_cast<platform::PreferenceStore*>(slot->sqlite.get()),
                                       static_cast<platform::PreferenceStore*>(slot->memory.get())}) {
    (void)s->Set(store::Repository::KEY_CHARACTOR, slot->document);
    (void)s->Set(store::Repository::KEY_RATE, rates.ToJson());
  }
  return *slot;
}

void UseSqlite(Dataset& d) { store::Repository::Install({d.sqlite, TheClock(), d.folder, nullptr}); }

void SetDocumentCounters(benchmark::State& state, const Dataset& d) {
  state.counters["docKiB"] = static_cast<double>(d.document.size()) / 1024.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.document.size()));
}

void BM_SqliteGet(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(d.sqlite->Get(store::Repository::KEY_CHARACTOR));
  SetDocumentCounters(state, d);
}

void BM_JsonParse(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::JsonDocument::Parse(d.document));
  SetDocumentCounters(state, d);
}

// The in-place parse the store itself uses; the copy of the text is part of what it costs.
void BM_JsonParseOwned(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::JsonDocument::ParseOwned(d.document));
  SetDocumentCounters(state, d);
}

void BM_GetCharactors(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  UseSqlite(d);
  for (auto _ : state) {
    auto list = store::Repository::GetCharactors();
    if (!list || list->size() != d.charactors.size()) state.SkipWithError("the stored list did not read back");
    benchmark::DoNotOptimize(list);
  }
  SetDocumentCounters(state, d);
}

void BM_GetCharactorsSortedRate(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  UseSqlite(d);
  for (auto _ : state) benchmark::DoNotOptimize(store::Repository::GetCharactorsSortedRate());
  SetDocumentCounters(state, d);
}

// Replaces an existing character, so the document keeps its size; includes the durable write.
void MergeLoop(benchmark::State& state, Dataset& d) {
  size_t next = 0;
  for (auto _ : state) {
    if (!store::Repository::MergeCharactor(d.charactors[next])) state.SkipWithError("merge failed");
    next = (next + 1) % d.charactors.size();
  }
  SetDocumentCounters(state, d);
}

void BM_MergeCharactor(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  UseSqlite(d);
  MergeLoop(state, d);
}

// The same merge without the disk, to split parsing and writing from fsync.
void BM_MergeCharactorInMemory(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  store::Repository::Install({d.memory, TheClock(), d.folder, nullptr});
  MergeLoop(state, d);
}

#define STORE_SIZES ->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_SqliteGet) STORE_SIZES;
BENCHMARK(BM_JsonParse) STORE_SIZES;
BENCHMARK(BM_JsonParseOwned) STORE_SIZES;
BENCHMARK(BM_GetCharactors) STORE_SIZES;
BENCHMARK(BM_GetCharactorsSortedRate) STORE_SIZES;
BENCHMARK(BM_MergeCharactor) STORE_SIZES;
BENCHMARK(BM_MergeCharactorInMemory) STORE_SIZES;

}  // namespace

BENCHMARK_MAIN();
