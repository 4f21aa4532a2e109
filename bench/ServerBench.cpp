// The game server next to Redis itself: a rank through the server, the same rank straight on
// Redis and one bare loopback round trip; then requests per server core for reads and for signed
// writes, against a server process of its own. Needs DOODLE_TEST_REDIS_PORT (scripts/with-redis).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/Guid.h"
#include "server/ServerInstance.h"
#include "server/load/LoadDriver.h"
#include "store/redis/RedisRealtimeDatabase.h"
#include "store/server/ServerRealtimeDatabase.h"

// Times the same rank query on two routes and measures load on a spawned server. The latency
// benchmarks share one fixture, built on first use, and turn callback calls into blocking ones
// through Await, so an iteration is one full request and answer. The throughput benchmarks leave
// that fixture alone: Throughput starts a child process under its own key prefix, runs the load
// driver against it, stops it and publishes the driver's figures as counters. Each benchmark needs
// a non-zero Redis port and skips itself otherwise.
extern char** environ;

namespace {

using namespace doodle;

// Gives 0 when the variable is unset or does not start with a number, which callers take as "no
// Redis". They must check this before calling Rank(), whose constructor connects straight away.
int RedisPort() {
  const char* port = std::getenv("DOODLE_TEST_REDIS_PORT");
  return port ? std::atoi(port) : 0;
}

// Blocks the calling thread until the callback delivers a value. The callback holds a reference to
// a promise on this stack frame, so it must run exactly once: with no call the wait never ends,
// and a second set_value would throw. T cannot be deduced from the lambda, so callers spell it
// out.
template <class T, class Start>
T Await(Start start) {
  std::promise<T> promise;
  auto future = promise.get_future();
  start([&promise](T value) { promise.set_value(std::move(value)); });
  return future.get();
}

// The fixture's ratings run from 1000 to 1999, so this bound falls in the middle and a count
// covers about half of them.
const store::DatabaseQuery kRankQuery = store::DatabaseQuery::OrderByChild("rate").StartAtValue(1500);

// A thousand ratings under a prefix of this run's own, and one server in this process over them.
struct RankFixture {
  RankFixture() {
    prefix = "bench:" + platform::NewGuid() + ":";
    store::redis::RedisOptions o;
    o.host = "127.0.0.1";
    o.port = RedisPort();
    o.keyPrefix = prefix;
    direct = store::redis::RedisRealtimeDatabase::Open(o).value();
    std::vector<std::pair<store::DatabasePath, std::string>> rates;
    for (int i = 0; i < 1000; ++i) {
      const std::string id = platform::NewGuid();
      rates.emplace_back(*store::DatabasePath::Of({"rates", id}),
                         R"({"id":")" + id + R"(","rate":)" + std::to_string(1000 + i) + R"(,"lastupdatedTicks":1})");
    }
    // Waits for the answer, so the bulk write does not overlap the timed counts.
    Await<Status>([&](auto done) { direct->SetMany(std::move(rates), done); });
    server::ServerConfig config;
    config.settings.Set("online.redis.host", "127.0.0.1");
    config.settings.Set("online.redis.port", std::to_string(RedisPort()));
    // The same prefix as the direct connection, so both routes count the same rows.
    config.settings.Set("online.redis.keyPrefix", prefix);
    config.logRequests = false;
    config.limits.addressRate = 0;
    instance = server::ServerInstance::Start(config).value();
    store::server::ServerRealtimeDatabase::Options options;
    options.urls = {instance->Url()};
    viaServer =
        std::make_unique<store::server::ServerRealtimeDatabase>(options, store::server::DeviceIdentity::Generate());
  }
  std::string prefix;
  // Members are destroyed in reverse order: the client goes before the server it talks to, and the
  // direct connection after both.
  std::unique_ptr<store::RealtimeDatabase> direct;
  std::unique_ptr<server::ServerInstance> instance;
  std::unique_ptr<store::server::ServerRealtimeDatabase> viaServer;
};

// The library may call a benchmark function several times while settling its iteration count; the
// static keeps the thousand rows and the server from being set up again each time.
RankFixture& Rank() {
  static RankFixture fixture;
  return fixture;
}

void BM_RankStraightOnRedis(benchmark::State& state) {
  if (!RedisPort()) return state.SkipWithError("run under scripts/with-redis");
  auto& f = Rank();
  const auto rates = *store::DatabasePath::Of({"rates"});
  for (auto _ : state) {
    auto rank = Await<Result<int64_t>>([&](auto done) { f.direct->Count(rates, kRankQuery, done); });
    benchmark::DoNotOptimize(rank);
  }
}
BENCHMARK(BM_RankStraightOnRedis)->Unit(benchmark::kMicrosecond);

void BM_RankThroughServer(benchmark::State& state) {
  if (!RedisPort()) return state.SkipWithError("run under scripts/with-redis");
  auto& f = Rank();
  const auto rates = *store::DatabasePath::Of({"rates"});
  for (auto _ : state) {
    auto rank = Await<Result<int64_t>>([&](auto done) { f.viaServer->Count(rates, kRankQuery, done); });
    // Stops at the first error, so failed requests are not timed as ranks.
    if (!rank) return state.SkipWithError(rank.message().c_str());
    benchmark::DoNotOptimize(rank);
  }
}
BENCHMARK(BM_RankThroughServer)->Unit(benchmark::kMicrosecond);

// An answer the server gives without Redis: the HTTP round trip on loopback alone.
void BM_LoopbackRoundTrip(benchmark::State& state) {
  if (!RedisPort()) return state.SkipWithError("run under scripts/with-redis");
  auto& f = Rank();
  for (auto _ : state) {
    auto answer = Await<Result<store::server::HttpAnswer>>(
        [&](auto done) { f.viaServer->Request("GET", "/v1/none", "", false, done); });
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

// The zeroed address leaves the port at 0, which makes the kernel pick one; getsockname then reads
// it back. The socket is closed so that the child can bind the port itself.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// One server process with a single HTTP thread; the devices' requests divided by its CPU time.
void Throughput(benchmark::State& state, double writeShare) {
  if (!RedisPort()) return state.SkipWithError("run under scripts/with-redis");
  const int port = FreePort();
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const std::string prefix = "bench:" + platform::NewGuid() + ":";
  // Set in this process because posix_spawn below hands the child this environment.
  setenv("DOODLE_REDIS_HOST", "127.0.0.1", 1);
  setenv("DOODLE_REDIS_PORT", std::to_string(RedisPort()).c_str(), 1);
  setenv("DOODLE_REDIS_PREFIX", prefix.c_str(), 1);
  const char* argv[] = {DOODLE_SERVER_BINARY, "--listen", listen.c_str(), "--threads", "1", "--redis-connections", "8",
                        "--rate-limit",       "1000000",  "--quiet",      nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so any non-zero result means no child was started
  // and there is nothing to reap.
  if (posix_spawn(&pid, DOODLE_SERVER_BINARY, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return state.SkipWithError("cannot start the server");
  // Gives the child time to start listening before the load arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server::load::LoadOptions o;
  o.urls = {"http://" + listen};
  o.devices = 64;
  o.seconds = 3;
  o.writeShare = writeShare;
  o.serverPids = {pid};
  server::load::LoadReport report;
  for (auto _ : state) {
    auto run = server::load::RunLoad(o);
    if (run) report = *run;
  }
  // Reaping the child after the signal means it has exited before the next benchmark starts its
  // own.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  // Plain counters, printed as they are: the driver has already worked out the rates.
  state.counters["requests_per_s"] = report.requestsPerSecond;
  state.counters["per_server_core_s"] = report.requestsPerServerCore;
  state.counters["p99_ms"] = report.p99Ms;
  state.counters["failures"] = static_cast<double>(report.failures);
}

void BM_ServerReadsPerCore(benchmark::State& state) { Throughput(state, 0.0); }
// One iteration is a whole load run set to 3 seconds, and each call of the function spawns a
// server, so the count is fixed rather than left to the library.
BENCHMARK(BM_ServerReadsPerCore)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ServerSignedWritesPerCore(benchmark::State& state) { Throughput(state, 1.0); }
BENCHMARK(BM_ServerSignedWritesPerCore)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
