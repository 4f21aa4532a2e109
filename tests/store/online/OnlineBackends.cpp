#include "store/online/OnlineBackends.h"

#include <cstdlib>

#include "platform/Guid.h"
#include "store/redis/RedisConnection.h"
#include "store/redis/RedisRealtimeDatabase.h"
#include "store/sqlite/SqliteConnection.h"
#include "store/sqlite/SqliteRealtimeDatabase.h"

namespace doodle::store::testing {

TestBackend::~TestBackend() {
  database.reset();
  if (!folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
}

std::unique_ptr<TestBackend> MakeTestBackend(const std::string& name) {
  auto owned = std::make_unique<TestBackend>();
  TestBackend& backend = *owned;
  if (name == "sqlite") {
    backend.folder = std::filesystem::temp_directory_path() / ("doodle-online-" + platform::NewGuid());
    std::filesystem::create_directories(backend.folder);
    const auto file = backend.folder / "online.sqlite3";
    backend.openAnother = [file]() -> std::unique_ptr<RealtimeDatabase> {
      auto db = sqlite::SqliteRealtimeDatabase::Open({file, 3});
      if (!db) throw std::runtime_error(db.message());
      return std::move(*db);
    };
    backend.database = backend.openAnother();
    backend.writeRaw = [file](const std::string& collection, const std::string& id, const std::string& json) {
      auto c = sqlite::SqliteConnection::Open(file);
      if (!c) throw std::runtime_error(c.message());
      auto st = (*c)->Prepare("INSERT OR REPLACE INTO records(collection, id, json) VALUES(?1, ?2, ?3)");
      if (!st || !(*st)->Bind(1, collection).Bind(2, id).Bind(3, json).Run()) throw std::runtime_error("raw write");
    };
    return owned;
  }
  const char* port = std::getenv("DOODLE_TEST_REDIS_PORT");
  if (!port || !*port) {
    backend.skipReason = "DOODLE_TEST_REDIS_PORT is not set; run under scripts/with-redis for the redis cases";
    return owned;
  }
  redis::RedisOptions options;
  options.host = "127.0.0.1";
  options.port = std::atoi(port);
  options.keyPrefix = "test:" + platform::NewGuid() + ":";
  backend.openAnother = [options]() -> std::unique_ptr<RealtimeDatabase> {
    auto db = redis::RedisRealtimeDatabase::Open(options);
    if (!db) throw std::runtime_error(db.message());
    return std::move(*db);
  };
  backend.database = backend.openAnother();
  // The record's value key and its collection's key index, as the backend lays them out.
  backend.writeRaw = [options](const std::string& collection, const std::string& id, const std::string& json) {
    redis::RedisConnection c(options);
    if (!c.Connect()) throw std::runtime_error("cannot reach redis");
    const std::string scope = options.keyPrefix + collection;
    if (!c.Command({"SET", scope + ":" + id, json}) || !c.Command({"ZADD", scope + "#keys", "0", id}))
      throw std::runtime_error("raw write");
  };
  return owned;
}

}  // namespace doodle::store::testing
