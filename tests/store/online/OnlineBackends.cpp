/*
 * Builds the stores that the online tests run against and takes them down again. MakeTestBackend
 * picks SQLite, a single Redis server or a Redis Cluster by name and fills a TestBackend with an
 * open database and with functions that open a second client or write past the checks. Those
 * functions hold their own copies of the file path or the options, so they work independently of
 * the first database. Each store gets a new GUID in its folder name or key prefix, which keeps
 * tests apart on a shared server. If a Redis variable is not set, the database stays null and
 * skipReason says why.
 */
#include "store/online/OnlineBackends.h"

#include <cstdlib>

#include "platform/Guid.h"
#include "store/redis/RedisConnection.h"
#include "store/redis/RedisKeyLayout.h"
#include "store/redis/RedisRealtimeDatabase.h"
#include "store/redis/RedisRouter.h"
#include "store/redis/RedisSlot.h"
#include "store/sqlite/SqliteConnection.h"
#include "store/sqlite/SqliteRealtimeDatabase.h"

namespace doodle::store::testing {

TestBackend::~TestBackend() {
  // The database must close before its folder goes, since it still has the file open. The removal
  // reports through an error code because a destructor must not throw; Redis backends have no
  // folder and skip this.
  database.reset();
  if (!folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
}

std::vector<std::string> TestClusterNodes() {
  std::vector<std::string> nodes;
  const char* list = std::getenv("DOODLE_TEST_REDIS_CLUSTER");
  if (!list) return nodes;
  std::string_view rest = list;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    // Empty entries are dropped, so "a:1,,b:2" gives two nodes. Without a comma left, substr takes
    // the whole rest and the loop ends.
    if (comma != 0) nodes.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return nodes;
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
    // Goes through the same function as later clients, so all of them open the store with the same
    // settings.
    backend.database = backend.openAnother();
    backend.writeRaw = [file](const std::string& collection, const std::string& id, const std::string& json) {
      auto c = sqlite::SqliteConnection::Open(file);
      if (!c) throw std::runtime_error(c.message());
      auto st = (*c)->Prepare("INSERT OR REPLACE INTO records(collection, id, json) VALUES(?1, ?2, ?3)");
      if (!st || !(*st)->Bind(1, collection).Bind(2, id).Bind(3, json).Run()) throw std::runtime_error("raw write");
    };
    return owned;
  }
  redis::RedisOptions options;
  if (name == "cluster") {
    auto nodes = TestClusterNodes();
    if (nodes.empty()) {
      backend.skipReason =
          "DOODLE_TEST_REDIS_CLUSTER is not set; run under scripts/with-redis-cluster for the cluster cases";
      return owned;
    }
    options.cluster = std::move(nodes);
    // The cluster cases wait longer for replicas to confirm, so that a slow machine does not turn
    // a good write into a failure.
    options.replicaAckTimeoutMs = kTestReplicaAckTimeoutMs;
  } else {
    const char* port = std::getenv("DOODLE_TEST_REDIS_PORT");
    if (!port || !*port) {
      backend.skipReason = "DOODLE_TEST_REDIS_PORT is not set; run under scripts/with-redis for the redis cases";
      return owned;
    }
    options.host = "127.0.0.1";
    options.port = std::atoi(port);
  }
  options.keyPrefix = "test:" + platform::NewGuid() + ":";
  backend.openAnother = [options]() -> std::unique_ptr<RealtimeDatabase> {
    auto db = redis::RedisRealtimeDatabase::Open(options);
    if (!db) throw std::runtime_error(db.message());
    return std::move(*db);
  };
  backend.database = backend.openAnother();
  // The record's value key and its collection's key index, as the backend lays them out.
  backend.writeRaw = [options](const std::string& collection, const std::string& id, const std::string& json) {
    redis::RedisRouter router(options);
    // The number of shards decides which index key an id belongs to. It has to agree with the
    // database's own layout, or raw records would be missing from its queries.
    redis::RedisKeyLayout layout(options.keyPrefix,
                                 options.cluster.empty() ? 1 : redis::RedisKeyLayout::kClusterShards);
    TreeNode node;
    node.collection = collection;
    node.id = id;
    const std::string key = layout.ValueKey(node), index = layout.KeyIndex(node, layout.ShardOf(id));
    // The value and the index may lie in different slots, so they go out as two separate commands,
    // each routed by its own key.
    auto set = router.Run(redis::RedisSlot::Of(key), {"SET", key, json});
    auto add = router.Run(redis::RedisSlot::Of(index), {"ZADD", index, "0", id});
    // A command can fail on the way or be answered with a Redis error; both have to be checked.
    if (!set || !add || set->type == redis::RedisReply::Type::Error || add->type == redis::RedisReply::Type::Error)
      throw std::runtime_error("raw write");
  };
  backend.forgetScripts = [options] {
    redis::RedisRouter router(options);
    // A slot in every stretch a master can hold, so each node hears it.
    std::vector<redis::SlotCommand> flushes;
    // Steps through the 16384 slots by 256, which makes 64 flushes, so a master with 256 or more
    // slots in a row gets at least one. Repeated flushes of one node do no harm.
    for (int slot = 0; slot < redis::RedisSlot::kSlots; slot += 256) flushes.push_back({slot, {"SCRIPT", "FLUSH"}});
    auto flushed = router.RunAll(flushes);
    if (!flushed) throw std::runtime_error("SCRIPT FLUSH: " + flushed.message());
  };
  return owned;
}

}  // namespace doodle::store::testing
