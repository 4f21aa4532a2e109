// Rank and near-rate queries against 1,000 / 100,000 / 1,000,000 stored rates on the embedded
// store, one Redis server and a Redis Cluster; for comparison the same Redis commands from a bare
// hiredis loop on the one server, and from a plain worker thread handing each answer back; random
// fetches of 3 and 20, and likes from 50 clients at once.
// The Redis cases need DOODLE_TEST_REDIS_PORT (scripts/with-redis), the cluster cases
// DOODLE_TEST_REDIS_CLUSTER (scripts/with-redis-cluster).
#include <benchmark/benchmark.h>
#include <hiredis/hiredis.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/Random.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Png.h"
#include "store/Rate.h"
#include "store/RemoteRepository.h"
#include "store/redis/RedisKeyLayout.h"
#include "store/redis/RedisRealtimeDatabase.h"
#include "store/sqlite/SqliteRealtimeDatabase.h"

namespace {

using namespace doodle;
using namespace doodle::store;

// Turns a callback-style call into a blocking one: start receives a callback, and Wait returns the
// value passed to it. The callback has to be called exactly once. Without a call Wait blocks
// forever, and a second one would make the promise throw. It refers to the promise on this stack
// frame, so it must not be kept for later use.
template <class T, class Start>
T Wait(Start start) {
  std::promise<T> promise;
  auto future = promise.get_future();
  start([&promise](T value) { promise.set_value(std::move(value)); });
  return future.get();
}

// Gives 0 when the variable is unset, empty or not a number, and SkipRedis takes 0 as having no
// server.
int RedisPort() {
  const char* port = std::getenv("DOODLE_TEST_REDIS_PORT");
  return port && *port ? std::atoi(port) : 0;
}

// Splits the list at its commas: "a:1,b:2" gives two nodes. A comma at the end adds nothing,
// because the rest is then empty, while two commas in a row give an empty entry. An unset variable
// gives an empty list.
std::vector<std::string> ClusterNodes() {
  std::vector<std::string> nodes;
  const char* list = std::getenv("DOODLE_TEST_REDIS_CLUSTER");
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    size_t comma = rest.find(',');
    nodes.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return nodes;
}

redis::RedisOptions RedisOptionsFor(const std::string& backend) {
  redis::RedisOptions options;
  if (backend == "cluster") {
    options.cluster = ClusterNodes();
  } else {
    options.host = "127.0.0.1";
    options.port = RedisPort();
  }
  // A new prefix for each call keeps this store's keys apart from those of other stores and
  // earlier runs on the same server.
  options.keyPrefix = "bench:" + platform::NewGuid() + ":";
  return options;
}

// The id goes in without escaping, which is enough for the GUIDs passed here.
std::string RateJson(const std::string& id, int rate) {
  return R"({"id":")" + id + R"(","rate":)" + std::to_string(rate) + R"(,"lastupdatedTicks":638000000000000000})";
}

std::string CharactorJson(const std::string& id) {
  // Encoded on the first call and reused, so loading many characters does not pay for a PNG each
  // time. The records differ only in their id.
  static const std::string picture =
      platform::EncodeBase64(platform::EncodePng(engine::Picture(50, 50, {120, 30, 200, 255})));
  return R"({"id":")" + id + R"(","base64image":")" + picture +
         R"(","name":"Blob","birthDay":0,"maxHitPoint":300,"hitPoint":300,"attackPoint":50,)"
         R"("hissatsuAttackPoint":150,"diffencePoint":40,"maxSpeedPoint":60,"speedPoint":60,)"
         R"("hissatsuHatsudoRate":10,"hitRate":80,"dodgeRate":20,"hissatsuwazaColor":0,"hissatsuwazaName":"Zap"})";
}

// One loaded store per backend and size, kept for the whole run.
struct Loaded {
  std::shared_ptr<RealtimeDatabase> database;
  // Stays empty for sqlite. The bare loops use it to reach the very keys the backend has written.
  std::string prefix;
};

// Writes both collections in batches of up to 50,000 indices, so a million rates go out in 20
// calls and not in one huge one. The seed is fixed, so every backend gets the same series of rates
// from 800 up, though under different ids.
void Load(RealtimeDatabase& db, int64_t rates, int64_t charactors) {
  engine::Random random(7);
  constexpr int64_t kChunk = 50000;
  for (int64_t start = 0; start < std::max(rates, charactors); start += kChunk) {
    std::vector<std::pair<DatabasePath, std::string>> values;
    for (int64_t i = start; i < std::min(std::max(rates, charactors), start + kChunk); ++i) {
      // One id serves both collections: where an index is below both counts, the rate and the
      // character belong together. The opponent search relies on that pairing. With rates 0 and
      // charactors 2000 only characters are written.
      std::string id = platform::NewGuid();
      if (i < rates) values.emplace_back(*DatabasePath::Of({"rates", id}), RateJson(id, random.Range(800, 2401)));
      if (i < charactors) values.emplace_back(*DatabasePath::Of({"charactors", id}), CharactorJson(id));
    }
    auto s = Wait<Status>([&](auto done) { db.SetMany(std::move(values), done); });
    // A store that is only partly filled would give misleading times, so a failed batch ends the
    // run.
    if (!s) throw std::runtime_error(s.message());
  }
}

Loaded* Store(const std::string& backend, int64_t rates, int64_t charactors = 0) {
  static std::map<std::string, std::unique_ptr<Loaded>> cache;
  // Cases with the same backend and counts share a store: Rank, Near and the bare loops at 1,000
  // rates all use "redis:1000:0". NearOpponent asks for characters too and so gets a store of its
  // own.
  std::string key = backend + ":" + std::to_string(rates) + ":" + std::to_string(charactors);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  auto loaded = std::make_unique<Loaded>();
  if (backend == "sqlite") {
    auto folder = std::filesystem::temp_directory_path() / ("doodle-online-bench-" + platform::NewGuid());
    std::filesystem::create_directories(folder);
    auto db = sqlite::SqliteRealtimeDatabase::Open({folder / "online.sqlite3", 2});
    if (!db) throw std::runtime_error(db.message());
    loaded->database = std::move(*db);
  } else {
    redis::RedisOptions options = RedisOptionsFor(backend);
    loaded->prefix = options.keyPrefix;
    auto db = redis::RedisRealtimeDatabase::Open(options);
    if (!db) throw std::runtime_error(db.message());
    loaded->database = std::move(*db);
  }
  // Runs when a case first asks for this store, before its timed loop. The store enters the cache
  // only afterwards, so a failed load is never handed out. The cache has no lock, and the cases
  // that use it run on one thread.
  Load(*loaded->database, rates, charactors);
  return cache.emplace(key, std::move(loaded)).first->second.get();
}

// Returns true when the case has to stop, with the reason already reported. It must come before
// anything that connects, because the port or the node list may be missing. sqlite needs no server
// and is never skipped.
bool SkipRedis(benchmark::State& state, const std::string& backend = "redis") {
  if (backend == "sqlite") return false;
  if (backend == "cluster") {
    if (!ClusterNodes().empty()) return false;
    state.SkipWithError("DOODLE_TEST_REDIS_CLUSTER is not set");
    return true;
  }
  if (RedisPort() != 0) return false;
  state.SkipWithError("DOODLE_TEST_REDIS_PORT is not set");
  return true;
}

void Rank(benchmark::State& state, const std::string& backend) {
  if (SkipRedis(state, backend)) return;
  auto* store = Store(backend, state.range(0));
  // BareRank and BareRankHandedOff use the same seed and draw in the same way, so all of them ask
  // for the same series of values.
  engine::Random random(1);
  auto path = *DatabasePath::Of({"rates"});
  for (auto _ : state) {
    // A rank is the number of rates at or above a value: with 900, 1200 and 1500 stored, asking
    // for 1200 counts 2.
    auto q = DatabaseQuery::OrderByChild("rate").StartAtValue(random.Range(800, 2401));
    auto n = Wait<Result<int64_t>>([&](auto done) { store->database->Count(path, q, done); });
    benchmark::DoNotOptimize(n);
  }
}

void Near(benchmark::State& state, const std::string& backend) {
  if (SkipRedis(state, backend)) return;
  auto* store = Store(backend, state.range(0));
  engine::Random random(2);
  auto path = *DatabasePath::Of({"rates"});
  for (auto _ : state) {
    auto q = DatabaseQuery::OrderByChild("rate");
    // The direction is drawn first and the value second. The bare versions keep that order, so
    // with the same seed they send matching queries. Upwards takes the first two from the value
    // on; downwards takes the last two up to it, so for 900, 1000 and 1100 a value of 1050 gives
    // 900 and 1000.
    if (random.Range(0, 2) == 1)
      q.StartAtValue(random.Range(800, 2401)).LimitToFirst(2);
    else
      q.EndAtValue(random.Range(800, 2401)).LimitToLast(2);
    auto found = Wait<Result<std::vector<DatabaseChild>>>([&](auto done) { store->database->Query(path, q, done); });
    benchmark::DoNotOptimize(found);
  }
}

// The one server's rate index, as the backend lays it out.
std::string RatesIndex(const std::string& prefix) {
  TreeNode rates;
  rates.collection = "rates";
  rates.ordersByRate = true;
  return redis::RedisKeyLayout(prefix, 1).ScoreIndex(rates, 0);
}

// The commands the Redis backend issues, from one plain blocking hiredis connection.
redisContext* Bare() {
  // Opened on the first call and kept for the whole run, so connecting is not part of each query.
  // A hiredis context must not be used by several threads at once; the cases that call this run on
  // one thread.
  static redisContext* c = redisConnect("127.0.0.1", RedisPort());
  return c;
}

// The rank's one command: how many rates are at `low` or above.
long long BareCount(redisContext* c, const std::string& key, const std::string& low) {
  // ZCOUNT includes both bounds, which matches StartAtValue in Rank. Each %s becomes one argument
  // of the command.
  auto* r = static_cast<redisReply*>(redisCommand(c, "ZCOUNT %s %s +inf", key.c_str(), low.c_str()));
  long long count = r->integer;
  freeReplyObject(r);
  return count;
}

// The near-rate's two trips: the two nearest ids above or below `q`, then their rate records.
size_t BareNearest(redisContext* c, const std::string& prefix, const std::string& key, bool up, const std::string& q) {
  // With REV the bounds are given from high to low, so q comes first and -inf second. Both forms
  // include q itself and return the closest score first.
  auto* ids =
      static_cast<redisReply*>(up ? redisCommand(c, "ZRANGE %s %s +inf BYSCORE LIMIT 0 2", key.c_str(), q.c_str())
                                  : redisCommand(c, "ZRANGE %s %s -inf BYSCORE REV LIMIT 0 2", key.c_str(), q.c_str()));
  std::vector<std::string> args{"MGET"};
  // Each id becomes the key of its rate record, with the braces around the id as part of the key.
  for (size_t i = 0; i < ids->elements; ++i) args.push_back(prefix + "{" + ids->element[i]->str + "}:rates");
  // The id strings belong to the reply, so it can be freed only after they have been copied into
  // args.
  freeReplyObject(ids);
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  // The pointers refer to the strings in args, which must not change from here until the command
  // has been sent.
  for (auto& a : args) argv.push_back(a.data()), lengths.push_back(a.size());
  auto* values =
      static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()));
  // MGET answers with one element per key, nil for a missing one, so this equals the number of ids
  // asked for.
  size_t found = values->elements;
  freeReplyObject(values);
  return found;
}

void BareRank(benchmark::State& state) {
  if (SkipRedis(state)) return;
  auto* store = Store("redis", state.range(0));
  std::string key = RatesIndex(store->prefix);
  engine::Random random(1);
  for (auto _ : state) {
    // The value is formatted inside the timed loop, in this case and in the handed-off one alike,
    // so the difference between them is not affected by it.
    std::string low = std::to_string(random.Range(800, 2401));
    benchmark::DoNotOptimize(BareCount(Bare(), key, low));
  }
}

void BareNear(benchmark::State& state) {
  if (SkipRedis(state)) return;
  auto* store = Store("redis", state.range(0));
  std::string key = RatesIndex(store->prefix);
  engine::Random random(2);
  for (auto _ : state) {
    bool up = random.Range(0, 2) == 1;
    std::string q = std::to_string(random.Range(800, 2401));
    benchmark::DoNotOptimize(BareNearest(Bare(), store->prefix, key, up, q));
  }
}

// The same commands from a plain worker thread with its own connection, each answer handed back
// through a callback the caller waits on, as every call of the backend is: what the bare loop
// leaves out is this hand-off (a queue, a condition variable and the caller's wake-up).
class HandOff {
 public:
  HandOff() : c_(redisConnect("127.0.0.1", RedisPort())), thread_([this] { Loop(); }) {}
  // The flag is set under the lock so that the worker cannot miss it between testing its condition
  // and going to sleep. The connection is freed after the join, because until then a job may still
  // be using it.
  ~HandOff() {
    {
      std::lock_guard hold(lock_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    redisFree(c_);
  }
  template <class T>
  T Run(std::function<T(redisContext*)> job) {
    // Blocks until the worker has run the job and passed its result on. A job may therefore refer
    // to the caller's local variables, as the cases below do. One that threw would end the
    // program, since nothing on the worker thread catches it.
    return Wait<T>([&](auto done) {
      {
        std::lock_guard hold(lock_);
        jobs_.push_back([job, done](redisContext* c) { done(job(c)); });
      }
      wake_.notify_one();
    });
  }

 private:
  void Loop() {
    std::unique_lock hold(lock_);
    while (true) {
      wake_.wait(hold, [&] { return stopping_ || !jobs_.empty(); });
      // Leaves only when the queue is empty, so jobs queued before the stop are still run and
      // their callers are not left waiting.
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // The lock is released during the trip to Redis, so that others can queue jobs meanwhile,
      // and taken again before the queue is looked at.
      hold.unlock();
      job(c_);
      hold.lock();
    }
  }

  // After construction only the worker thread uses it, which is why the jobs receive it as an
  // argument.
  redisContext* c_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void(redisContext*)>> jobs_;
  bool stopping_ = false;
  // Has to remain the last member. Members are initialised in the order of their declaration, and
  // the thread starts running Loop at once, which needs the lock, the queue and the flag to exist.
  std::thread thread_;
};

HandOff& Handed() {
  // One worker and one connection for all handed-off cases, started on the first use and joined
  // when the program ends.
  static HandOff handOff;
  return handOff;
}

void BareRankHandedOff(benchmark::State& state) {
  if (SkipRedis(state)) return;
  auto* store = Store("redis", state.range(0));
  std::string key = RatesIndex(store->prefix);
  engine::Random random(1);
  for (auto _ : state) {
    std::string low = std::to_string(random.Range(800, 2401));
    // Capturing by reference is fine here because Run does not return before the job is done.
    auto n = Handed().Run<long long>([&](redisContext* c) { return BareCount(c, key, low); });
    benchmark::DoNotOptimize(n);
  }
}

void BareNearHandedOff(benchmark::State& state) {
  if (SkipRedis(state)) return;
  auto* store = Store("redis", state.range(0));
  std::string key = RatesIndex(store->prefix);
  // The seed of Near and BareNear, so the three time the same series of directions and values.
  engine::Random random(2);
  for (auto _ : state) {
    bool up = random.Range(0, 2) == 1;
    std::string q = std::to_string(random.Range(800, 2401));
    auto n = Handed().Run<size_t>([&](redisContext* c) { return BareNearest(c, store->prefix, key, up, q); });
    benchmark::DoNotOptimize(n);
  }
}

// The whole opponent search: the nearest ratings with their characters, as the online duel asks.
void NearOpponent(benchmark::State& state, const std::string& backend) {
  if (SkipRedis(state, backend)) return;
  // As many characters as rates, so each stored rating has a character to be found with it.
  auto* store = Store(backend, state.range(0), state.range(0));
  auto repository = RemoteRepository::Create(
      {store->database, std::make_shared<engine::MainThreadQueue>(), nullptr, [](auto&) {}, [](auto&) {}});
  engine::Random random(3);
  for (auto _ : state) {
    // Asked from inside the stored range: at its very ends one direction can hold no rating at all,
    // and with 1,000 ratings some run hits that.
    auto found = Wait<Result<NearRateOpponent>>([&](auto done) {
      // A new id for each search, so the asking player is not among the stored ones.
      repository->CallbackCharactorFromRemoteNearRate(platform::NewGuid(), random.Range(1000, 2201), done);
    });
    if (!found || !found->charactor) state.SkipWithError("no opponent");
  }
}

// Likes from 50 clients at once, each with a connection of its own as 50 players would have.
void Likes(benchmark::State& state, const std::string& backend, int replicaAcks) {
  if (SkipRedis(state, backend)) return;
  // Shared by the 50 threads that run this function at the same time; the lock guards the map
  // while they set themselves up.
  static std::mutex lock;
  static std::map<std::string, std::vector<std::string>> idsOf;
  const std::string key = backend + std::to_string(replicaAcks);
  std::shared_ptr<RealtimeDatabase> db;
  std::vector<std::string> ids;
  {
    std::lock_guard hold(lock);
    auto& shared = idsOf[key];
    // The first thread to arrive makes the 1,000 ids and the others reuse them, so all clients
    // like the same users. Repeated calls of the case keep the ids as well.
    if (shared.empty())
      for (int i = 0; i < 1000; ++i) shared.push_back(platform::NewGuid());
    // Each thread takes its own copy, so the timed loop needs no lock.
    ids = shared;
    auto options = RedisOptionsFor(backend);
    // Replaces the random prefix, because clients with different prefixes would never touch the
    // same counter. The key keeps the variants apart, for example "cluster0" and "cluster1".
    options.keyPrefix = "bench-likes:" + key + ":";
    options.replicaAcks = replicaAcks;
    auto opened = redis::RedisRealtimeDatabase::Open(options);
    if (!opened) throw std::runtime_error(opened.message());
    db = std::move(*opened);
  }
  // Seeds 1 to 50, one per thread. With a single seed all clients would pick the same user in the
  // same order.
  engine::Random random(static_cast<uint32_t>(state.thread_index() + 1));
  for (auto _ : state) {
    auto path = *DatabasePath::Of({"user-ratings", ids[static_cast<size_t>(random.Range(0, 1000))], "likeCount"});
    auto n = Wait<Result<int64_t>>(
        [&](auto done) { db->Increment(path, 1, std::numeric_limits<int64_t>::max(), {}, done); });
    if (!n) state.SkipWithError(n.message().c_str());
  }
  // Each thread reports its own iterations and the library adds them up, which gives the likes per
  // second of all clients together.
  state.SetItemsProcessed(state.iterations());
}

void RandomFetch(benchmark::State& state, const std::string& backend) {
  if (SkipRedis(state, backend)) return;
  // Only characters are loaded, 2,000 of them, well above the largest fetch of 20.
  auto* store = Store(backend, 0, 2000);
  auto repository = RemoteRepository::Create(
      {store->database, std::make_shared<engine::MainThreadQueue>(), nullptr, [](auto&) {}, [](auto&) {}});
  for (auto _ : state) {
    auto found = Wait<Result<std::vector<core::CharactorPtr>>>(
        [&](auto done) { repository->CallbackRandomCharactorsFromRemote(static_cast<int>(state.range(0)), done); });
    // A fetch that comes back short would look faster than it is, so it counts as an error.
    if (!found || found->size() != static_cast<size_t>(state.range(0))) state.SkipWithError("short random fetch");
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  // The argument is the number of stored rates, which the cases read as state.range(0).
  for (int64_t n : {1000, 100000, 1000000}) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

// Measured by the wall clock because the clients spend most of their time waiting for the server,
// which CPU time would leave out.
void Clients(benchmark::internal::Benchmark* b) { b->Threads(50)->UseRealTime()->Unit(benchmark::kMicrosecond); }

BENCHMARK_CAPTURE(Rank, sqlite, std::string("sqlite"))->Apply(Sizes);
BENCHMARK_CAPTURE(Rank, redis, std::string("redis"))->Apply(Sizes);
BENCHMARK_CAPTURE(Rank, cluster, std::string("cluster"))->Apply(Sizes);
BENCHMARK(BareRank)->Apply(Sizes);
BENCHMARK(BareRankHandedOff)->Apply(Sizes);
BENCHMARK_CAPTURE(Near, sqlite, std::string("sqlite"))->Apply(Sizes);
BENCHMARK_CAPTURE(Near, redis, std::string("redis"))->Apply(Sizes);
BENCHMARK_CAPTURE(Near, cluster, std::string("cluster"))->Apply(Sizes);
BENCHMARK(BareNear)->Apply(Sizes);
BENCHMARK(BareNearHandedOff)->Apply(Sizes);
BENCHMARK_CAPTURE(NearOpponent, sqlite, std::string("sqlite"))->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NearOpponent, redis, std::string("redis"))->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NearOpponent, cluster, std::string("cluster"))->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
// Likes opens the Redis backend itself, so there is no sqlite variant. The last argument is
// replicaAcks: the pair on the cluster, 1 and 0, shows what waiting for a replica adds to a like.
BENCHMARK_CAPTURE(Likes, redis, std::string("redis"), 0)->Apply(Clients);
BENCHMARK_CAPTURE(Likes, cluster_acked, std::string("cluster"), 1)->Apply(Clients);
BENCHMARK_CAPTURE(Likes, cluster, std::string("cluster"), 0)->Apply(Clients);
BENCHMARK_CAPTURE(RandomFetch, sqlite, std::string("sqlite"))->Arg(3)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RandomFetch, redis, std::string("redis"))->Arg(3)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
