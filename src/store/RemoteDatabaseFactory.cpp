#include "store/RemoteDatabaseFactory.h"

#include <limits>

#include "store/redis/RedisRealtimeDatabase.h"
#include "store/sqlite/SqliteRealtimeDatabase.h"

namespace doodle::store {

namespace {

int IntSetting(const platform::Settings& s, const char* key, const char* env, int fallback, int low, int high) {
  auto value = s.Int(key, env);
  if (!value || *value < low || *value > high) return fallback;
  return static_cast<int>(*value);
}

}  // namespace

Result<std::shared_ptr<RealtimeDatabase>> RemoteDatabaseFactory::Open(const platform::Settings& settings,
                                                                      const std::filesystem::path& dataFolder,
                                                                      std::optional<std::string> backend) {
  std::string name = backend ? *backend : settings.String("online.backend", "DOODLE_ONLINE_BACKEND").value_or("sqlite");
  if (name == "sqlite") {
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    if (ec) return Error{"cannot create the data folder " + dataFolder.string() + ": " + ec.message()};
    sqlite::SqliteRealtimeDatabase::Options options;
    options.file = dataFolder / kSqliteFileName;
    options.workers = IntSetting(settings, "online.sqlite.workers", nullptr, 2, 1, 16);
    auto db = sqlite::SqliteRealtimeDatabase::Open(options);
    if (!db) return db.error();
    return std::shared_ptr<RealtimeDatabase>(db->release(), &RealtimeDatabase::Release);
  }
  if (name == "redis") {
    redis::RedisOptions options;
    options.host = settings.String("online.redis.host", "DOODLE_REDIS_HOST").value_or("");
    options.port = IntSetting(settings, "online.redis.port", "DOODLE_REDIS_PORT", 6379, 1, 65535);
    options.user = settings.String("online.redis.user", "DOODLE_REDIS_USER").value_or("");
    options.password = settings.String("online.redis.password", "DOODLE_REDIS_PASSWORD").value_or("");
    options.database = IntSetting(settings, "online.redis.db", "DOODLE_REDIS_DB", 0, 0, 1 << 20);
    options.connectTimeoutMs =
        IntSetting(settings, "online.redis.connectTimeoutMs", "DOODLE_REDIS_CONNECT_TIMEOUT_MS", 2000, 1, 600000);
    options.commandTimeoutMs =
        IntSetting(settings, "online.redis.commandTimeoutMs", "DOODLE_REDIS_TIMEOUT_MS", 2000, 1, 600000);
    options.keyPrefix = settings.String("online.redis.keyPrefix", "DOODLE_REDIS_PREFIX").value_or("doodle:");
    auto db = redis::RedisRealtimeDatabase::Open(options);
    if (!db) return db.error();
    return std::shared_ptr<RealtimeDatabase>(db->release(), &RealtimeDatabase::Release);
  }
  return Error{"unknown online backend \"" + name + "\" (sqlite or redis)"};
}

}  // namespace doodle::store
