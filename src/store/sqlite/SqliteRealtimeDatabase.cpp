/*
 * Turns each database call into a task that a worker thread runs on its own SQLite connection.
 * Calls that change data wait in the write queue, which the first worker alone serves; the rest
 * wait in the read queue for the other workers, or for the same one if it is alone. A task
 * classifies its path, works through SqliteTree, resets the connection's statements and then hands
 * the result to the callback through Complete. One mutex guards both queues and the stop flag.
 */
#include "store/sqlite/SqliteRealtimeDatabase.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "store/RemoteTreeLayout.h"
#include "store/sqlite/SqliteConnection.h"
#include "store/sqlite/SqliteTree.h"

namespace doodle::store::sqlite {

namespace {

// Gives an error the Result type of the successful branch, so both arms of a conditional
// expression agree.
template <class T>
Result<T> Failed(const Error& e) {
  return e;
}

}  // namespace

Result<std::unique_ptr<SqliteRealtimeDatabase>> SqliteRealtimeDatabase::Open(const Options& options) {
  std::unique_ptr<SqliteRealtimeDatabase> db(new SqliteRealtimeDatabase());
  // Asking for 0 workers gives 1, asking for 40 gives 16.
  int workers = std::clamp(options.workers, 1, 16);
  for (int i = 0; i < workers; ++i) {
    auto connection = SqliteConnection::Open(options.file);
    if (!connection) return connection.error();
    // The first connection creates the tables before any other is opened, so later ones find them
    // in place.
    if (i == 0)
      if (auto s = SqliteTree::CreateSchema(**connection); !s) return Error{options.file.string() + ": " + s.message()};
    db->connections_.push_back(std::move(*connection));
  }
  // Threads start only once every connection is open. An early error return above therefore
  // destroys an object with no threads to join, and connections_ no longer grows while workers
  // hold references into it.
  for (size_t i = 0; i < db->connections_.size(); ++i) {
    // With 3 workers, connection 0 writes and 1 and 2 read; a lone worker does both.
    bool writer = i == 0, reader = i > 0 || db->connections_.size() == 1;
    db->workers_.emplace_back(
        [raw = db.get(), c = db->connections_[i].get(), writer, reader] { raw->WorkerLoop(*c, writer, reader); });
  }
  return db;
}

SqliteRealtimeDatabase::~SqliteRealtimeDatabase() {
  {
    // Set under the mutex, so a worker that has just found nothing to do cannot miss the wake-up
    // before it sleeps.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

// The queues are independent: with a separate reader, a read asked for after a write may run
// before it and see the older value.
void SqliteRealtimeDatabase::Submit(Task task, bool writes) {
  {
    std::lock_guard lock(mutex_);
    (writes ? writeQueue_ : readQueue_).push_back(std::move(task));
  }
  // Waking a single worker could pick one that does not serve this queue, and the task would be
  // left waiting.
  wake_.notify_all();
}

void SqliteRealtimeDatabase::WorkerLoop(SqliteConnection& connection, bool servesWrites, bool servesReads) {
  MarkWorkerThread();
  while (true) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      auto ready = [&] { return (servesWrites && !writeQueue_.empty()) || (servesReads && !readQueue_.empty()); };
      wake_.wait(lock, [&] { return stopping_ || ready(); });
      if (!ready()) return;  // stopping, and everything accepted has completed
      // A lone worker empties the write queue before it takes a read.
      auto& queue = servesWrites && !writeQueue_.empty() ? writeQueue_ : readQueue_;
      task = std::move(queue.front());
      queue.pop_front();
    }
    // Runs without the lock, so other threads can submit and take tasks meanwhile.
    task(connection);
  }
}

void SqliteRealtimeDatabase::Get(const DatabasePath& path, ValueCallback done) {
  Submit(
      [path, done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::Classify(path);
        auto result = node ? SqliteTree(c).Read(*node) : Failed<std::optional<std::string>>(node.error());
        // The result owns its strings by now, so the read can end here and a slow callback does
        // not keep the snapshot open.
        c.ResetStatements();
        Complete("read", [&] { done(std::move(result)); });
      },
      false);
}

void SqliteRealtimeDatabase::Set(const DatabasePath& path, std::string json, DoneCallback done) {
  Submit(
      [path, json = std::move(json), done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::Classify(path);
        // Writing a rated record changes its row and up to 33 count nodes per rate in separate
        // statements, which is why they share a transaction.
        Status result =
            node ? SqliteTree(c).InTransaction([&] { return SqliteTree(c).Write(*node, json); }) : Status(node.error());
        c.ResetStatements();
        Complete("write", [&] { done(result); });
      },
      true);
}

void SqliteRealtimeDatabase::Remove(const DatabasePath& path, DoneCallback done) {
  Submit(
      [path, done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::Classify(path);
        Status result =
            node ? SqliteTree(c).InTransaction([&] { return SqliteTree(c).Remove(*node); }) : Status(node.error());
        c.ResetStatements();
        Complete("remove", [&] { done(result); });
      },
      true);
}

void SqliteRealtimeDatabase::SetMany(std::vector<std::pair<DatabasePath, std::string>> values, DoneCallback done) {
  Submit(
      [values = std::move(values), done = std::move(done)](SqliteConnection& c) {
        SqliteTree tree(c);
        Status result = tree.InTransaction([&]() -> Status {
          tree.BeginBatch();
          // Pairs apply in order: a path given twice ends with its last value, and the second
          // write finds the row left by the first. The first failure stops the loop and puts its
          // path before the message.
          for (const auto& [path, json] : values) {
            auto node = RemoteTreeLayout::Classify(path);
            Status s = node ? tree.Write(*node, json) : Status(node.error());
            if (!s) {
              tree.EndBatch();
              return Error{path.ToString() + ": " + s.message()};
            }
          }
          return tree.EndBatch();
        });
        c.ResetStatements();
        Complete("bulk write", [&] { done(result); });
      },
      true);
}

void SqliteRealtimeDatabase::Query(const DatabasePath& collection, const DatabaseQuery& query, ChildrenCallback done) {
  Submit(
      [collection, query, done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::ClassifyQuery(collection, query);
        auto result = node ? SqliteTree(c).Query(*node, query) : Failed<std::vector<DatabaseChild>>(node.error());
        c.ResetStatements();
        Complete("query", [&] { done(std::move(result)); });
      },
      false);
}

void SqliteRealtimeDatabase::Count(const DatabasePath& collection, const DatabaseQuery& query, CountCallback done) {
  Submit(
      [collection, query, done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::ClassifyQuery(collection, query);
        // A read transaction keeps the 32 node reads of one count consistent with each other.
        auto result = node ? SqliteTree(c).InTransaction([&] { return SqliteTree(c).Count(*node, query); }, false)
                           : Failed<int64_t>(node.error());
        c.ResetStatements();
        Complete("count", [&] { done(std::move(result)); });
      },
      false);
}

void SqliteRealtimeDatabase::RunTransaction(const DatabasePath& path, TransactionUpdate update,
                                            TransactionCallback done) {
  Submit(
      [path, update = std::move(update), done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::ClassifyTransaction(path);
        Result<TransactionOutcome> result = Error{""};
        if (!node) {
          result = node.error();
        } else {
          SqliteTree tree(c);
          // Read, update and write share one transaction on the only writer, so no other write of
          // this object comes between them. The update holds up all queued writes while it runs,
          // and must not wait for another write here, which could not start before it returns.
          result = tree.InTransaction([&]() -> Result<TransactionOutcome> {
            auto current = tree.Read(*node);
            if (!current) return current.error();
            std::optional<std::string> next;
            try {
              next = update(*current);
            } catch (const std::exception& e) {
              return Error{std::string("transaction update threw: ") + e.what()};
            }
            // No value from the update means leave things alone: nothing is written and the
            // outcome carries the current value.
            if (!next) return TransactionOutcome{false, *current};
            if (auto s = tree.Write(*node, *next); !s) return s.error();
            // Write treats JSON null as a removal, so the outcome reports an absent value rather
            // than the text of null.
            if (RemoteTreeLayout::IsNullJson(*next)) return TransactionOutcome{true, std::nullopt};
            return TransactionOutcome{true, std::move(next)};
          });
        }
        c.ResetStatements();
        Complete("transaction", [&] { done(std::move(result)); });
      },
      true);
}

void SqliteRealtimeDatabase::Increment(const DatabasePath& path, int64_t delta, int64_t writesAtLeast,
                                       std::vector<ConditionalWrite> writes, CountCallback done) {
  IncrementOnce(path, "", delta, writesAtLeast, std::move(writes), std::move(done));
}

// Adds delta to a counter and, from a threshold on, applies further writes in the same
// transaction. With a request id, a repeat returns the value stored the first time and changes
// nothing: if the first call raised 4 to 5, the repeat answers 5 even when the counter has since
// reached 9. The id alone is compared, not the path or delta.
void SqliteRealtimeDatabase::IncrementOnce(const DatabasePath& path, const std::string& requestId, int64_t delta,
                                           int64_t writesAtLeast, std::vector<ConditionalWrite> writes,
                                           CountCallback done) {
  Submit(
      [path, requestId, delta, writesAtLeast, writes = std::move(writes), done = std::move(done)](SqliteConnection& c) {
        SqliteTree tree(c);
        auto result = [&]() -> Result<int64_t> {
          auto node = RemoteTreeLayout::ClassifyCounter(path);
          if (!node) return node.error();
          // All targets are classified before the transaction starts, so a bad path is refused
          // before the counter moves.
          auto targetsOr = RemoteTreeLayout::ClassifyWrites(writes);
          if (!targetsOr) return targetsOr.error();
          std::vector<TreeNode>& targets = *targetsOr;
          if (!requestId.empty() && !DatabasePath::IsValidSegment(requestId))
            return Error{"request id \"" + requestId.substr(0, 64) + "\" is not 1–64 letters, digits, '-' or '_'"};
          return tree.InTransaction([&]() -> Result<int64_t> {
            if (!requestId.empty()) {
              auto seen = tree.RequestOutcome(requestId);
              if (!seen || *seen) return seen ? **seen : Result<int64_t>(seen.error());
            }
            auto current = tree.ReadCounter(*node);
            if (!current) return current.error();
            int64_t value = current->value_or(0);
            // A counter not stored yet starts from 0; a sum outside 64 bits is refused before
            // anything is written.
            if (__builtin_add_overflow(value, delta, &value)) return Error{path.ToString() + " would overflow"};
            if (auto s = tree.WriteCounter(*node, value); !s) return s.error();
            if (!requestId.empty())
              if (auto s = tree.RememberRequest(requestId, value); !s) return s.error();
            // With a threshold of 3, going from 1 to 2 keeps the new count but skips the writes;
            // going to 3 applies them, and so does every later call that ends at 3 or more.
            if (value < writesAtLeast) return value;
            for (size_t i = 0; i < writes.size(); ++i) {
              Status s = writes[i].json ? tree.Write(targets[i], *writes[i].json) : tree.Remove(targets[i]);
              if (!s) return Error{writes[i].path.ToString() + ": " + s.message()};
            }
            return value;
          });
        }();
        c.ResetStatements();
        Complete("increment", [&] { done(std::move(result)); });
      },
      true);
}

}  // namespace doodle::store::sqlite
