#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "store/RealtimeDatabase.h"

namespace doodle::store::sqlite {

class SqliteConnection;

// The embedded backend: one database file, a few worker threads, each with its own connection:
// one writer that applies writes in the order they were asked for, the others reading.
// Rates are indexed by (rate, id) and board entries by (board, score, id); each is counted through
// a Fenwick tree kept in a table (one per board), so ordered queries and rank counts stay
// logarithmic in the number of stored rates or scores.
class SqliteRealtimeDatabase final : public RealtimeDatabase {
 public:
  struct Options {
    std::filesystem::path file;
    int workers = 2;
  };
  static Result<std::unique_ptr<SqliteRealtimeDatabase>> Open(const Options& options);
  // Completes every request already accepted, then joins the workers.
  ~SqliteRealtimeDatabase() override;

  std::string_view BackendName() const override { return "sqlite"; }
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
  using Task = std::function<void(SqliteConnection&)>;
  SqliteRealtimeDatabase() = default;
  // Writes go to one writer in order, so two writes of one path never land swapped.
  void Submit(Task task, bool writes);
  void WorkerLoop(SqliteConnection& connection, bool servesWrites, bool servesReads);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> writeQueue_;
  std::deque<Task> readQueue_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<SqliteConnection>> connections_;
  std::vector<std::thread> workers_;
};

}  // namespace doodle::store::sqlite
