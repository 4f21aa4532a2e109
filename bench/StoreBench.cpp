// The local store's reads and writes of the character list next to what they are built on: the
// bare JSON parse of the same text, and one bare durable SQLite row write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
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
  // The folders go when the program ends: the 10,000-character one is tens of megabytes.
  struct Datasets {
    std::map<int, std::unique_ptr<Dataset>> byCount;
    ~Datasets() {
      store::Repository::Uninstall();
      std::error_code ec;
      for (auto& [n, d] : byCount) {
        d->sqlite.reset();
        std::filesystem::remove_all(d->folder, ec);
      }
    }
  };
  static Datasets datasets;
  auto& slot = datasets.byCount[count];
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
  // Stored whole as before, then moved to one row per character as the game's first start does.
  for (const auto& s : {std::static_pointer_cast<platform::PreferenceStore>(slot->sqlite),
                        std::static_pointer_cast<platform::PreferenceStore>(slot->memory)}) {
    store::Repository::Install({s, TheClock(), slot->folder, nullptr});
    if (!store::Repository::ConvertToRows()) throw std::runtime_error("the bench store does not convert");
  }
  store::Repository::Uninstall();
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

// Anchor: RapidJSON's in-place parse of the same text, copy of the text included.
void BM_JsonParseOwned(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::JsonDocument::ParseOwned(d.document));
  SetDocumentCounters(state, d);
}

// The first read after a start: every row from SQLite, parsed into records.
void BM_LoadCharactors(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A fresh install forgets the parsed list; freeing the last one is no part of loading.
    state.PauseTiming();
    UseSqlite(d);
    state.ResumeTiming();
    auto list = store::Repository::GetCharactors();
    if (!list || list->size() != d.charactors.size()) state.SkipWithError("the stored list did not read back");
    benchmark::DoNotOptimize(list);
  }
  SetDocumentCounters(state, d);
}

// What the game's loading screen does: every row from SQLite parsed into the kept list (the rates
// too), with no copies handed out yet.
void BM_WarmUp(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    UseSqlite(d);
    state.ResumeTiming();
    if (!store::Repository::WarmUp()) state.SkipWithError("the stored list did not read back");
  }
  SetDocumentCounters(state, d);
}

// Every later read: fresh records copied from the parsed list.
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

// The worst single iteration, for "no frame over 16.7 ms".
class WorstTime {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    worst_ = std::max(worst_, ms);
  }
  void Report(benchmark::State& state) const { state.counters["worstMs"] = worst_; }

 private:
  std::chrono::steady_clock::time_point start_;
  double worst_ = 0;
};

// Finishing a drawing: a new character and its new rating, both durable; removed again untimed.
void MergeNewLoop(benchmark::State& state, Dataset& d) {
  std::mt19937 random(99);
  auto fresh = RandomCharactor(random, 900000);
  WorstTime worst;
  int n = 0;
  for (auto _ : state) {
    fresh->id = "11111111-0000-4000-8000-" + std::to_string(100000000000 + n++);
    worst.Start();
    if (!store::Repository::MergeCharactor(fresh)) state.SkipWithError("merge failed");
    worst.Stop();
    state.PauseTiming();
    if (!store::Repository::RemoveCharactor(fresh)) state.SkipWithError("remove failed");
    state.ResumeTiming();
  }
  worst.Report(state);
  SetDocumentCounters(state, d);
}

void BM_MergeNewCharactor(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  UseSqlite(d);
  (void)store::Repository::WarmUp();
  MergeNewLoop(state, d);
}

// Finishing a drawing as the paint scene does: the main thread's share only (the merge handed to the
// store's writer), which is what a frame waits for. Each write is awaited untimed before the next, so
// a writer still busy with the previous one does not flatter the figure.
void BM_FinishDrawingOnTheFrame(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  UseSqlite(d);
  (void)store::Repository::WarmUp();
  auto frame = std::make_shared<engine::MainThreadQueue>();
  std::mt19937 random(98);
  auto fresh = RandomCharactor(random, 900001);
  WorstTime worst;
  int n = 0;
  for (auto _ : state) {
    fresh->id = "22222222-0000-4000-8000-" + std::to_string(100000000000 + n++);
    bool durable = false;
    worst.Start();
    if (!store::Repository::MergeCharactor(fresh, frame, [&](Status s) { durable = s.ok(); }))
      state.SkipWithError("merge refused");
    worst.Stop();
    state.PauseTiming();
    d.sqlite->Flush();
    frame->Drain();
    if (!durable) state.SkipWithError("the write did not land");
    if (!store::Repository::RemoveCharactor(fresh)) state.SkipWithError("remove failed");
    state.ResumeTiming();
  }
  worst.Report(state);
  SetDocumentCounters(state, d);
}

// Replaces an existing character, so the list keeps its size; includes the durable write.
void BM_MergeExistingCharactor(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  UseSqlite(d);
  (void)store::Repository::WarmUp();
  size_t next = 0;
  WorstTime worst;
  for (auto _ : state) {
    worst.Start();
    if (!store::Repository::MergeCharactor(d.charactors[next])) state.SkipWithError("merge failed");
    worst.Stop();
    next = (next + 1) % d.charactors.size();
  }
  worst.Report(state);
  SetDocumentCounters(state, d);
}

// The same new-character merge without the disk, to split the store's own work from fsync.
void BM_MergeNewCharactorInMemory(benchmark::State& state) {
  Dataset& d = DatasetOf(static_cast<int>(state.range(0)));
  store::Repository::Install({d.memory, TheClock(), d.folder, nullptr});
  (void)store::Repository::WarmUp();
  MergeNewLoop(state, d);
}

// Anchor: one row of a character's size written with synchronous=FULL in WAL, nothing else.
void BM_BareSqliteRowWrite(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / ("doodle-row-bench-" + std::to_string(::getpid()));
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(id TEXT PRIMARY KEY, v TEXT);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t(id, v) VALUES(?1, ?2)", -1, &insert, nullptr);
  std::mt19937 random(5);
  const std::string row = RandomCharactor(random, 1)->ToJson();
  int n = 0;
  WorstTime worst;
  for (auto _ : state) {
    const std::string id = std::to_string(n++ % 100);
    worst.Start();
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, row.data(), static_cast<int>(row.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("write failed");
    sqlite3_reset(insert);
    worst.Stop();
  }
  worst.Report(state);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
}

#define STORE_SIZES ->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_SqliteGet) STORE_SIZES;
BENCHMARK(BM_JsonParseOwned) STORE_SIZES;
BENCHMARK(BM_LoadCharactors) STORE_SIZES;
BENCHMARK(BM_WarmUp) STORE_SIZES;
BENCHMARK(BM_GetCharactors) STORE_SIZES;
BENCHMARK(BM_GetCharactorsSortedRate) STORE_SIZES;
BENCHMARK(BM_MergeNewCharactor) STORE_SIZES;
BENCHMARK(BM_MergeExistingCharactor) STORE_SIZES;
BENCHMARK(BM_FinishDrawingOnTheFrame) STORE_SIZES;
BENCHMARK(BM_MergeNewCharactorInMemory) STORE_SIZES;
BENCHMARK(BM_BareSqliteRowWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
