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

namespace doodle::store::redis {

// The Redis 7 backend. Keys under the prefix: "{collection}:{id}" holds a record's JSON or a
// counter's integer, "{collection}#keys" a sorted set of ids with equal scores (key order, BYLEX),
// "rates#by-rate" a sorted set scored by rate (ties ordered by id). A board's entries live under
// "leaderboards:{board}:", with "leaderboards:{board}#keys" and "leaderboards:{board}#by-score". Writes that touch
// several keys and the increment with its conditional writes run as one Lua script, so they are atomic. One worker
// thread owns the connection; when the connection drops, the request in flight and every queued request fail, and
// reconnecting backs off up to maxBackoffMs.
class RedisRealtimeDatabase final : public RealtimeDatabase {
 public:
  static Result<std::unique_ptr<RedisRealtimeDatabase>> Open(const RedisOptions& options);
  ~RedisRealtimeDatabase() override;

  std::string_view BackendName() const override { return "redis"; }
  void Get(const DatabasePath& path, ValueCallback done) override;
  void Set(const DatabasePath& path, std::string json, DoneCallback done) override;
  void Remove(const DatabasePath& path, DoneCallback done) override;
  void SetMany(std::vector<std::pair<DatabasePath, std::string>> values, DoneCallback done) override;
  void Query(const DatabasePath& collection, const DatabaseQuery& query, ChildrenCallback done) override;
  void Count(const DatabasePath& collection, const DatabaseQuery& query, CountCallback done) override;
  void RunTransaction(const DatabasePath& path, TransactionUpdate update, TransactionCallback done) override;
  void Increment(const DatabasePath& path, int64_t delta, int64_t writesAtLeast, std::vector<ConditionalWrite> writes,
                 CountCallback done) override;
  void IncrementOnce(const DatabasePath& path, const std::string& requestId, int64_t delta, int64_t writesAtLeast,
                     std::vector<ConditionalWrite> writes, CountCallback done) override;

 private:
  struct Task {
    std::function<void(RedisConnection&)> run;
    std::function<void(const Error&)> fail;
  };
  explicit RedisRealtimeDatabase(const RedisOptions& options);
  void Submit(Task task);
  void WorkerLoop();
  bool EnsureConnected(Error& why);
  void FailQueued(const Error& why);

  RedisOptions options_;
  RedisConnection connection_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::atomic<size_t> queued_{0};
  bool stopping_ = false;
  std::chrono::steady_clock::time_point nextAttempt_{};
  std::chrono::milliseconds backoff_{0};
  std::string lastConnectError_;
  std::thread worker_;
};

}  // namespace doodle::store::redis
