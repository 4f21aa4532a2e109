#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"
#include "store/DeferredWorker.h"

namespace doodle::store {

// A child path in the tree, e.g. "charactors/{id}". Segments are 1–64 letters, digits, '-' or '_',
// so no text from outside can reach another node or a backend's key syntax.
class DatabasePath {
 public:
  static Result<DatabasePath> Parse(std::string_view text);
  static Result<DatabasePath> Of(std::initializer_list<std::string_view> segments);
  Result<DatabasePath> Child(std::string_view segment) const;

  const std::vector<std::string>& Segments() const { return segments_; }
  size_t Depth() const { return segments_.size(); }
  std::string ToString() const;

  static bool IsValidSegment(std::string_view segment);
  static constexpr size_t kMaxSegmentLength = 64;

  friend bool operator==(const DatabasePath&, const DatabasePath&) = default;

 private:
  DatabasePath() = default;
  std::vector<std::string> segments_;
};

// One child of a queried collection: its key and its raw JSON.
struct DatabaseChild {
  std::string key;
  std::string json;
  friend bool operator==(const DatabaseChild&, const DatabaseChild&) = default;
};

// Children ordered by key, or by a numeric child value with ties ordered by key; optional inclusive
// bounds; optionally only the first or the last n of that order (returned in ascending order).
struct DatabaseQuery {
  enum class Order { ByKey, ByChild };
  enum class Limit { None, First, Last };

  Order order = Order::ByKey;
  std::string child;
  std::optional<std::string> startKey;
  std::optional<std::string> endKey;
  std::optional<double> startValue;
  std::optional<double> endValue;
  Limit limit = Limit::None;
  size_t limitCount = 0;

  static DatabaseQuery OrderByKey() { return {}; }
  static DatabaseQuery OrderByChild(std::string childKey) {
    DatabaseQuery q;
    q.order = Order::ByChild;
    q.child = std::move(childKey);
    return q;
  }
  DatabaseQuery& StartAtKey(std::string key) { return startKey = std::move(key), *this; }
  DatabaseQuery& EndAtKey(std::string key) { return endKey = std::move(key), *this; }
  DatabaseQuery& StartAtValue(double value) { return startValue = value, *this; }
  DatabaseQuery& EndAtValue(double value) { return endValue = value, *this; }
  DatabaseQuery& LimitToFirst(size_t n) { return limit = Limit::First, limitCount = n, *this; }
  DatabaseQuery& LimitToLast(size_t n) { return limit = Limit::Last, limitCount = n, *this; }
};

// A child of a query with the record of the same key in another collection (nullopt when absent).
struct JoinedChild {
  DatabaseChild child;
  std::optional<std::string> joined;
};

// A write applied together with an increment once the counter reaches a threshold.
struct ConditionalWrite {
  DatabasePath path;
  std::optional<std::string> json;  // nullopt removes the node
};

struct TransactionOutcome {
  bool committed = false;
  std::optional<std::string> value;  // the value after the transaction (absent = no node)
};

// Every callback runs exactly once, on a worker thread of the database, never on the caller's stack.
using ValueCallback = std::function<void(Result<std::optional<std::string>>)>;
using ChildrenCallback = std::function<void(Result<std::vector<DatabaseChild>>)>;
using JoinedCallback = std::function<void(Result<std::vector<JoinedChild>>)>;
using CountCallback = std::function<void(Result<int64_t>)>;
using DoneCallback = std::function<void(Status)>;
using TransactionCallback = std::function<void(Result<TransactionOutcome>)>;
// Current JSON (nullopt when absent) → new JSON, or nullopt to abort. May run more than once.
using TransactionUpdate = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

// The JSON-tree database behind the online character pool. Backends: embedded SQLite, Redis; a
// network backend talking to a server fits the same calls.
class RealtimeDatabase {
 public:
  virtual ~RealtimeDatabase() = default;

  // A completion may drop the last reference to its database, and a worker cannot join itself.
  // Backends mark their worker threads; Release, the deleter the factory gives its databases,
  // deletes on a thread of its own when it runs on one of them.
  static void MarkWorkerThread();
  static bool OnWorkerThread();
  static void Release(RealtimeDatabase* database);

  virtual std::string_view BackendName() const = 0;

  // Runs the action once on a thread of this database, off the caller's stack; the database's end
  // waits for it. For failures known before anything is sent. Backends queue it with their work.
  virtual void Defer(std::function<void()> action);

  // Raw JSON of the node, nullopt when there is none.
  virtual void Get(const DatabasePath& path, ValueCallback done) = 0;
  // Replaces the node; the JSON text "null" removes it.
  virtual void Set(const DatabasePath& path, std::string json, DoneCallback done) = 0;
  virtual void Remove(const DatabasePath& path, DoneCallback done) = 0;
  // Many sets at once (seeding, bulk loads): one transaction or one pipeline.
  virtual void SetMany(std::vector<std::pair<DatabasePath, std::string>> values, DoneCallback done) = 0;

  virtual void Query(const DatabasePath& collection, const DatabaseQuery& query, ChildrenCallback done) = 0;
  // The query, with each child's record under `joined` (a collection) read alongside: in one round
  // trip where the backend can. By default the query, then every child's record at once.
  virtual void QueryJoined(const DatabasePath& collection, const DatabaseQuery& query, const DatabasePath& joined,
                           JoinedCallback done);
  // The number of children the query would return, without fetching them (limits ignored).
  virtual void Count(const DatabasePath& collection, const DatabaseQuery& query, CountCallback done) = 0;

  // Read-modify-write of one value, atomic against every other writer.
  virtual void RunTransaction(const DatabasePath& path, TransactionUpdate update, TransactionCallback done) = 0;
  // Atomic add to an integer node (absent counts as 0). When the new value is at least
  // `writesAtLeast`, `writes` are applied in the same atomic step. Calls back the new value.
  virtual void Increment(const DatabasePath& path, int64_t delta, int64_t writesAtLeast,
                         std::vector<ConditionalWrite> writes, CountCallback done) = 0;
  // The same, applied at most once per request id (1–64 letters, digits, '-' or '_'): the store
  // remembers the id with the value it gave, and a retry of a request whose answer was lost gets
  // that value again without counting twice. By default a plain Increment, for a backend whose
  // server counts one like or report per device anyway.
  virtual void IncrementOnce(const DatabasePath& path, const std::string& requestId, int64_t delta,
                             int64_t writesAtLeast, std::vector<ConditionalWrite> writes, CountCallback done);

 protected:
  DeferredWorker deferred_;
  // Runs a caller's completion; one that throws is logged and kept from the worker thread.
  static void Complete(const char* what, const std::function<void()>& call);
};

}  // namespace doodle::store
