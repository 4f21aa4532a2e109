/*
 * Opens one of three database backends, chosen by the caller's argument, else by the settings,
 * else SQLite. Each branch gathers its options, opens the backend and passes on its error if that
 * fails. A number that is missing or out of range falls back to a default, while a bad cluster
 * list or an unknown backend name is an error. The database is handed out in a shared pointer that
 * deletes through RealtimeDatabase::Release, so its last reference may be dropped on one of its
 * own worker threads.
 */
#include "store/RemoteDatabaseFactory.h"

#include <limits>

#include "platform/Json.h"

#include "store/redis/RedisRealtimeDatabase.h"
#include "store/server/ServerRealtimeDatabase.h"
#include "store/sqlite/SqliteRealtimeDatabase.h"

namespace doodle::store {

namespace {

// A value outside low to high counts as missing and is not clamped: port 70000 gives the fallback
// 6379, not 65535. The cast cannot lose anything, as both bounds are ints.
int IntSetting(const platform::Settings& s, const char* key, const char* env, int fallback, int low, int high) {
  auto value = s.Int(key, env);
  if (!value || *value < low || *value > high) return fallback;
  return static_cast<int>(*value);
}

// A JSON array of "host:port" texts from the settings file, or "host:port,host:port" from the
// environment.
Result<std::vector<std::string>> ClusterNodes(std::string_view text) {
  std::vector<std::string> nodes;
  // The first character alone decides between the two forms, so a JSON list has to begin with its
  // bracket.
  if (!text.empty() && text.front() == '[') {
    auto doc = platform::JsonDocument::Parse(text, 64 * 1024);
    if (!doc || !doc->Root().IsArray()) return Error{"online.redis.cluster should be a list of \"host:port\" texts"};
    for (size_t i = 0; i < doc->Root().Size(); ++i) {
      auto node = doc->Root()[i];
      if (!node.IsString()) return Error{"online.redis.cluster should be a list of \"host:port\" texts"};
      nodes.emplace_back(node.GetString());
    }
  } else {
    while (!text.empty()) {
      size_t comma = text.find(',');
      // A comma at position 0 marks an empty item, which is skipped: "a:1,,b:2" gives a:1 and b:2.
      // When no comma is left, npos makes substr take the whole rest, and the next line ends the
      // loop.
      if (comma != 0) nodes.emplace_back(text.substr(0, comma));
      if (comma == std::string_view::npos) break;
      text.remove_prefix(comma + 1);
    }
  }
  // Reached with an empty list by an empty text, by one made of commas only and by an empty JSON
  // array.
  if (nodes.empty()) return Error{"online.redis.cluster names no node"};
  return nodes;
}

}  // namespace

Result<redis::RedisOptions> RemoteDatabaseFactory::RedisOptionsFrom(const platform::Settings& settings) {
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
  // Without this setting the cluster option keeps its default. A list that cannot be read fails
  // the whole call, unlike a number, which falls back.
  if (auto nodes = settings.String("online.redis.cluster", "DOODLE_REDIS_CLUSTER")) {
    auto list = ClusterNodes(*nodes);
    if (!list) return list.error();
    options.cluster = std::move(*list);
  }
  // Only the exact text "true" turns this on; "1" or "True" leaves it off.
  options.readFromReplicas =
      settings.String("online.redis.readFromReplicas", "DOODLE_REDIS_READ_FROM_REPLICAS").value_or("false") == "true";
  // Zero is inside the range, so it is passed on as set and does not fall back to 1.
  options.replicaAcks = IntSetting(settings, "online.redis.replicaAcks", "DOODLE_REDIS_REPLICA_ACKS", 1, 0, 16);
  options.replicaAckTimeoutMs =
      IntSetting(settings, "online.redis.replicaAckTimeoutMs", "DOODLE_REDIS_REPLICA_ACK_TIMEOUT_MS", 250, 1, 600000);
  return options;
}

Result<std::shared_ptr<RealtimeDatabase>> RemoteDatabaseFactory::Open(const platform::Settings& settings,
                                                                      const std::filesystem::path& dataFolder,
                                                                      std::optional<std::string> backend,
                                                                      platform::PreferenceStore* keyStore) {
  std::string name = backend ? *backend : settings.String("online.backend", "DOODLE_ONLINE_BACKEND").value_or("sqlite");
  if (name == "sqlite") {
    std::error_code ec;
    // An existing folder is no error here. The folder has to be there first, because SQLite
    // creates a missing file but not the folders above it.
    std::filesystem::create_directories(dataFolder, ec);
    if (ec) return Error{"cannot create the data folder " + dataFolder.string() + ": " + ec.message()};
    sqlite::SqliteRealtimeDatabase::Options options;
    options.file = dataFolder / kSqliteFileName;
    // This setting has no environment variable, hence the null name.
    options.workers = IntSetting(settings, "online.sqlite.workers", nullptr, 2, 1, 16);
    auto db = sqlite::SqliteRealtimeDatabase::Open(options);
    if (!db) return db.error();
    // release() gives up the first owner's hold, so that only the shared pointer deletes the
    // database, and does so through Release. A plain delete from a completion would make a worker
    // thread join itself.
    return std::shared_ptr<RealtimeDatabase>(db->release(), &RealtimeDatabase::Release);
  }
  if (name == "redis") {
    auto options = RedisOptionsFrom(settings);
    if (!options) return options.error();
    auto db = redis::RedisRealtimeDatabase::Open(*options);
    if (!db) return db.error();
    return std::shared_ptr<RealtimeDatabase>(db->release(), &RealtimeDatabase::Release);
  }
  if (name == "server") {
    // keyStore is null by default, so a caller that may end up with this backend has to pass one.
    if (!keyStore) return Error{"the server backend needs the local store for this device's key"};
    server::ServerRealtimeDatabase::Options options;
    const std::string urls = settings.String("online.server.url", "DOODLE_SERVER_URL").value_or("");
    // Empty items are dropped: for "a,,b" start goes 0, 2, 3 and then 5, past the length of 4, and
    // the list is a and b. An empty setting runs the loop once and adds nothing.
    for (size_t start = 0; start <= urls.size();) {
      size_t comma = urls.find(',', start);
      if (comma == std::string::npos) comma = urls.size();
      if (comma > start) options.urls.push_back(urls.substr(start, comma - start));
      start = comma + 1;
    }
    options.http.connectTimeoutMs =
        IntSetting(settings, "online.server.connectTimeoutMs", "DOODLE_SERVER_CONNECT_TIMEOUT_MS", 2000, 1, 600000);
    options.http.requestTimeoutMs =
        IntSetting(settings, "online.server.requestTimeoutMs", "DOODLE_SERVER_TIMEOUT_MS", 5000, 1, 600000);
    options.http.retries = IntSetting(settings, "online.server.retries", "DOODLE_SERVER_RETRIES", 2, 0, 10);
    auto db = server::ServerRealtimeDatabase::Open(std::move(options), *keyStore);
    if (!db) return db.error();
    return std::shared_ptr<RealtimeDatabase>(db->release(), &RealtimeDatabase::Release);
  }
  return Error{"unknown online backend \"" + name + "\" (sqlite, redis or server)"};
}

}  // namespace doodle::store
