#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "store/RealtimeDatabase.h"
#include "store/redis/RedisConnection.h"
#include "store/redis/RedisKeyLayout.h"
#include "store/redis/RedisRouter.h"

namespace doodle::store::redis {

// The Redis 7 backend, on one server or on a Redis Cluster (RedisKeyLayout has the keys). A
// character's records and counters are strings; a record collection keeps sorted sets per shard,
// ids in key order (BYLEX) and, for "rates" and boards, ids scored by the indexed child with ties
// ordered by id. A write runs as a script on the character's slot, then its index entries follow
// as a script on the shard's slot, applied only when newer than what the shard holds, so
// concurrent writers leave the index agreeing with the records. Reads of an index ask every shard
// in one pipeline per node and merge. One worker thread owns the connections; on one server a
// dropped connection fails the request in flight and every queued one, and reconnecting backs
// off up to maxBackoffMs, per node on a cluster.
class RedisRealtimeDatabase final : public RealtimeDatabase {
 public:
  static Result<std::unique_ptr<RedisRealtimeDatabase>> Open(const RedisOptions& options);
  ~RedisRealtimeDatabase() override;

  std::string_view BackendName() const override { return "redis"; }
  bool Clustered() const { return router_.Clustered(); }
  void Get(const DatabasePath& path, ValueCallback done) override;
  void Set(const DatabasePath& path, std::string json, DoneCallback done) override;
  void Remove(const DatabasePath& path, DoneCallback done) override;
  void SetMany(std::vector<std::pair<DatabasePath, std::string>> values, DoneCallback done) override;
  void Query(const DatabasePath& collection, const DatabaseQuery& query, ChildrenCallback done) override;
  void QueryJoined(const DatabasePath& collection, const DatabaseQuery& query, const DatabasePath& joined,
                   JoinedCallback done) override;
  void Count(const DatabasePath& collection, const DatabaseQuery& query, CountCallback done) override;
  void RunTransaction(const DatabasePath& path, TransactionUpdate update, TransactionCallback done) override;
  void Increment(const DatabasePath& path, int64_t delta, int64_t writesAtLeast, std::vector<ConditionalWrite> writes,
                 CountCallback done) override;
  void IncrementOnce(const DatabasePath& path, const std::string& requestId, int64_t delta, int64_t writesAtLeast,
                     std::vector<ConditionalWrite> writes, CountCallback done) override;

 private:
  struct Task {
    std::function<void(RedisRouter&)> run;
    std::function<void(const Error&)> fail;
  };
  explicit RedisRealtimeDatabase(const RedisOptions& options);
  void Submit(Task task);
  void WorkerLoop();
  void FailQueued(const Error& why);

  RedisOptions options_;
  RedisKeyLayout layout_;
  RedisRouter router_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::atomic<size_t> queued_{0};
  bool stopping_ = false;
  bool sleeping_ = false;
  std::thread worker_;
};

}  // namespace doodle::store::redis
