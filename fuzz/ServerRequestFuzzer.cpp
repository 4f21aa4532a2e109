// The game server's request reader and router on hostile bytes: every request gets one answer.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>

#include "server/GameApi.h"
#include "server/HttpRequestReader.h"
#include "store/sqlite/SqliteRealtimeDatabase.h"

namespace {

// The instance is built on the first call and kept for the whole process, so what one request
// stores in the SQLite file can still be there for later inputs. The folder name is fixed too, so
// the file carries over to the next run.
doodle::server::GameApi& Api() {
  static std::unique_ptr<doodle::server::GameApi> api = [] {
    doodle::server::GameApi::Services services;
    auto folder = std::filesystem::temp_directory_path() / "doodle-server-fuzz";
    std::filesystem::create_directories(folder);
    auto db = doodle::store::sqlite::SqliteRealtimeDatabase::Open({folder / "online.sqlite3", 2});
    services.databases.push_back(
        std::shared_ptr<doodle::store::RealtimeDatabase>(db->release(), &doodle::store::RealtimeDatabase::Release));
    // Nothing listens there: the server's own store fails at once, as when Redis is down.
    doodle::store::redis::RedisOptions redis;
    redis.host = "127.0.0.1";
    redis.port = 1;
    redis.connectTimeoutMs = 50;
    services.redis = std::make_shared<doodle::server::RedisPool>(redis, 1);
    // Both clocks stand still, so the time cannot make the same request turn out differently.
    services.nowSeconds = [] { return int64_t{1'700'000'000}; };
    services.nowTicks = [] { return int64_t{1}; };
    doodle::server::ApiLimits limits;
    limits.addressRate = 0;
    return std::make_unique<doodle::server::GameApi>(std::move(services), limits);
  }();
  return *api;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto request =
      doodle::server::ReadHttpRequest(std::string_view(reinterpret_cast<const char*>(data), size), 64 * 1024);
  if (!request) return 0;
  // The callback shares ownership of the promise, which stays valid if the answer comes after
  // Handle has returned. A second answer would make set_value throw.
  auto answered = std::make_shared<std::promise<int>>();
  auto status = answered->get_future();
  Api().Handle(std::move(*request),
               [answered](doodle::server::ApiResponse response) { answered->set_value(response.status); });
  // No answer within ten seconds stops the run, and so does a status such as 100 or 600.
  if (status.wait_for(std::chrono::seconds(10)) != std::future_status::ready) __builtin_trap();
  const int code = status.get();
  if (code < 200 || code > 599) __builtin_trap();
  return 0;
}
