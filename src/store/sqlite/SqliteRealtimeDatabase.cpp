#include "store/sqlite/SqliteRealtimeDatabase.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>

#include "engine/Log.h"
#include "platform/Json.h"
#include "store/RemoteTreeLayout.h"
#include "store/sqlite/SqliteConnection.h"

namespace doodle::store::sqlite {

namespace {

using Kind = TreeNode::Kind;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS records(
  collection TEXT NOT NULL, id TEXT NOT NULL, json TEXT NOT NULL, PRIMARY KEY(collection, id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS rates(id TEXT PRIMARY KEY NOT NULL, rate INTEGER NOT NULL, json TEXT NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS rates_by_rate ON rates(rate, id);
CREATE TABLE IF NOT EXISTS rate_counts(node INTEGER PRIMARY KEY, n INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS counters(
  collection TEXT NOT NULL, id TEXT NOT NULL, value INTEGER NOT NULL, PRIMARY KEY(collection, id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, id TEXT NOT NULL, score INTEGER NOT NULL, json TEXT NOT NULL, PRIMARY KEY(board, id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_score ON scores(board, score, id);
CREATE TABLE IF NOT EXISTS score_counts(
  board TEXT NOT NULL, node INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY(board, node)) WITHOUT ROWID;
)sql";

// Keys are validated segments, all below DEL, so these bounds take in every key.
constexpr std::string_view kLowestKey = "";
constexpr std::string_view kHighestKey = "\x7f";

// Fenwick trees over every 32-bit value, one for the rates and one per leaderboard: node indices
// 1 .. 2^32.
constexpr int64_t kRateTreeSize = int64_t{1} << 32;
int64_t RateNode(int64_t rate) { return rate - std::numeric_limits<int32_t>::min() + 1; }

// All tree operations on one connection; the caller holds a transaction where several statements
// must change together.
class Tree {
 public:
  explicit Tree(SqliteConnection& c) : c_(c) {}

  // Writers take the write lock up front, so two transactions never deadlock upgrading a read lock.
  template <class F>
  auto InTransaction(F&& body, bool writes = true) -> decltype(body()) {
    if (auto s = c_.Exec(writes ? "BEGIN IMMEDIATE" : "BEGIN"); !s) return s.error();
    auto result = body();
    c_.ResetStatements();
    if (result.ok()) {
      if (auto s = c_.Exec("COMMIT"); !s) {
        c_.Exec("ROLLBACK");
        return s.error();
      }
    } else {
      c_.Exec("ROLLBACK");
    }
    return result;
  }

  Result<std::optional<std::string>> Read(const TreeNode& node) {
    switch (node.kind) {
      case Kind::Collection: return ReadCollection(node);
      case Kind::Record: return ReadRecord(node);
      case Kind::RecordMember: {
        auto record = ReadRecord(node);
        if (!record || !*record) return record;
        return RemoteTreeLayout::MemberOf(**record, node.member);
      }
      case Kind::Counter:
      case Kind::CounterOwner: {
        auto value = ReadCounter(node);
        if (!value) return value.error();
        if (!*value) return std::optional<std::string>{};
        if (node.kind == Kind::Counter) return std::optional<std::string>{std::to_string(**value)};
        return std::optional<std::string>{RemoteTreeLayout::CounterOwnerJson(node.member, **value)};
      }
    }
    return Error{"unknown node"};
  }

  Status Write(const TreeNode& node, std::string_view json) {
    if (RemoteTreeLayout::IsNullJson(json)) return Remove(node);
    switch (node.kind) {
      case Kind::Collection: return Error{"write the children of \"" + node.collection + "\" one by one"};
      case Kind::RecordMember:
        return Error{"writes below a record (" + node.collection + "/" + node.id + "/" + node.member +
                     ") are not supported; write the whole record"};
      case Kind::Record: {
        auto rate = RemoteTreeLayout::CheckRecord(node, json);
        if (!rate) return rate.error();
        if (node.IsBoard()) return WriteScore(node, **rate, json);
        if (node.ordersByRate) return WriteRate(node.id, **rate, json);
        auto st = c_.Prepare(
            "INSERT INTO records(collection, id, json) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(collection, id) DO UPDATE SET json = excluded.json");
        if (!st) return st.error();
        return (*st)->Bind(1, node.collection).Bind(2, node.id).Bind(3, json).Run();
      }
      case Kind::Counter: {
        auto value = RemoteTreeLayout::ParseCounter(json);
        if (!value) return value.error();
        return WriteCounter(node, *value);
      }
      case Kind::CounterOwner: {
        auto value = RemoteTreeLayout::ParseCounterOwner(node, json);
        if (!value) return value.error();
        return *value ? WriteCounter(node, **value) : Remove(node);
      }
    }
    return Error{"unknown node"};
  }

  Status Remove(const TreeNode& node) {
    switch (node.kind) {
      case Kind::Collection: return Error{"remove the children of \"" + node.collection + "\" one by one"};
      case Kind::RecordMember:
        return Error{"removing below a record (" + node.collection + "/" + node.id + "/" + node.member +
                     ") is not supported"};
      case Kind::Record: {
        if (node.IsBoard()) return RemoveScore(node);
        if (node.ordersByRate) return RemoveRate(node.id);
        auto st = c_.Prepare("DELETE FROM records WHERE collection = ?1 AND id = ?2");
        if (!st) return st.error();
        return (*st)->Bind(1, node.collection).Bind(2, node.id).Run();
      }
      case Kind::Counter:
      case Kind::CounterOwner: {
        auto st = c_.Prepare("DELETE FROM counters WHERE collection = ?1 AND id = ?2");
        if (!st) return st.error();
        return (*st)->Bind(1, node.collection).Bind(2, node.id).Run();
      }
    }
    return Error{"unknown node"};
  }

  Result<std::vector<DatabaseChild>> Query(const TreeNode& node, const DatabaseQuery& q) {
    bool last = q.limit == DatabaseQuery::Limit::Last;
    int64_t limit = q.limit == DatabaseQuery::Limit::None ? -1 : static_cast<int64_t>(q.limitCount);
    Result<Statement*> st = Error{""};
    if (node.IsBoard()) {
      st = BoardQuery(node, q, last, limit);
      if (!st) return st.error();
      if (!*st) return std::vector<DatabaseChild>{};
    } else if (q.order == DatabaseQuery::Order::ByChild) {
      auto bounds = RemoteTreeLayout::RateBoundsOf(q);
      if (!bounds) return std::vector<DatabaseChild>{};
      st = last ? c_.Prepare(
                      "SELECT id, json FROM rates WHERE rate >= ?1 AND rate <= ?2 "
                      "ORDER BY rate DESC, id DESC LIMIT ?3")
                : c_.Prepare("SELECT id, json FROM rates WHERE rate >= ?1 AND rate <= ?2 ORDER BY rate, id LIMIT ?3");
      if (!st) return st.error();
      (*st)->Bind(1, bounds->low).Bind(2, bounds->high).Bind(3, limit);
    } else {
      std::string_view low = q.startKey ? std::string_view(*q.startKey) : kLowestKey;
      std::string_view high = q.endKey ? std::string_view(*q.endKey) : kHighestKey;
      if (node.ordersByRate) {
        st = last ? c_.Prepare("SELECT id, json FROM rates WHERE id >= ?1 AND id <= ?2 ORDER BY id DESC LIMIT ?3")
                  : c_.Prepare("SELECT id, json FROM rates WHERE id >= ?1 AND id <= ?2 ORDER BY id LIMIT ?3");
        if (!st) return st.error();
        (*st)->Bind(1, low).Bind(2, high).Bind(3, limit);
      } else {
        st = last ? c_.Prepare(
                        "SELECT id, json FROM records WHERE collection = ?1 AND id >= ?2 AND id <= ?3 "
                        "ORDER BY id DESC LIMIT ?4")
                  : c_.Prepare(
                        "SELECT id, json FROM records WHERE collection = ?1 AND id >= ?2 AND id <= ?3 "
                        "ORDER BY id LIMIT ?4");
        if (!st) return st.error();
        (*st)->Bind(1, node.collection).Bind(2, low).Bind(3, high).Bind(4, limit);
      }
    }
    std::vector<DatabaseChild> children;
    while ((*st)->Step()) children.push_back({std::string((*st)->Text(0)), std::string((*st)->Text(1))});
    if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
    if (last) std::reverse(children.begin(), children.end());
    return children;
  }

  Result<int64_t> Count(const TreeNode& node, const DatabaseQuery& q) {
    if (q.order == DatabaseQuery::Order::ByChild) {
      auto bounds = RemoteTreeLayout::RateBoundsOf(q);
      if (!bounds) return int64_t{0};
      const std::string_view board = node.board;
      auto high = Prefix(board, RateNode(bounds->high));
      if (!high) return high;
      auto low = Prefix(board, RateNode(bounds->low) - 1);
      if (!low) return low;
      return *high - *low;
    }
    if (node.IsBoard()) {
      auto st = c_.Prepare("SELECT COUNT(*) FROM scores WHERE board = ?1 AND id >= ?2 AND id <= ?3");
      if (!st) return st.error();
      (*st)
          ->Bind(1, node.board)
          .Bind(2, q.startKey ? std::string_view(*q.startKey) : kLowestKey)
          .Bind(3, q.endKey ? std::string_view(*q.endKey) : kHighestKey);
      if (!(*st)->Step()) return Error{"online store: " + (*st)->Failure().value_or("no count")};
      return (*st)->Int64(0);
    }
    std::string_view low = q.startKey ? std::string_view(*q.startKey) : kLowestKey;
    std::string_view high = q.endKey ? std::string_view(*q.endKey) : kHighestKey;
    Result<Statement*> st =
        node.ordersByRate ? c_.Prepare("SELECT COUNT(*) FROM rates WHERE id >= ?1 AND id <= ?2")
                          : c_.Prepare("SELECT COUNT(*) FROM records WHERE collection = ?3 AND id >= ?1 AND id <= ?2");
    if (!st) return st.error();
    (*st)->Bind(1, low).Bind(2, high);
    if (!node.ordersByRate) (*st)->Bind(3, node.collection);
    if (!(*st)->Step()) return Error{"online store: " + (*st)->Failure().value_or("no count")};
    return (*st)->Int64(0);
  }

  Result<std::optional<int64_t>> ReadCounter(const TreeNode& node) {
    auto st = c_.Prepare("SELECT value FROM counters WHERE collection = ?1 AND id = ?2");
    if (!st) return st.error();
    (*st)->Bind(1, node.collection).Bind(2, node.id);
    if ((*st)->Step()) return std::optional<int64_t>{(*st)->Int64(0)};
    if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
    return std::optional<int64_t>{};
  }

  Status WriteCounter(const TreeNode& node, int64_t value) {
    auto st = c_.Prepare(
        "INSERT INTO counters(collection, id, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(collection, id) DO UPDATE SET value = excluded.value");
    if (!st) return st.error();
    return (*st)->Bind(1, node.collection).Bind(2, node.id).Bind(3, value).Run();
  }

  // Bulk loads gather the rate-tree changes and apply each node once.
  void BeginBatch() { batch_.emplace(); }
  Status EndBatch() {
    auto deltas = std::move(*batch_);
    batch_.reset();
    for (const auto& [node, delta] : deltas)
      if (delta != 0)
        if (auto s = AddToNode(node.first, node.second, delta); !s) return s;
    return {};
  }

 private:
  Result<std::optional<std::string>> ReadRecord(const TreeNode& node) {
    if (node.IsBoard()) {
      auto st = c_.Prepare("SELECT json FROM scores WHERE board = ?1 AND id = ?2");
      if (!st) return st.error();
      (*st)->Bind(1, node.board).Bind(2, node.id);
      if ((*st)->Step()) return std::optional<std::string>{std::string((*st)->Text(0))};
      if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
      return std::optional<std::string>{};
    }
    auto st = node.ordersByRate ? c_.Prepare("SELECT json FROM rates WHERE id = ?1")
                                : c_.Prepare("SELECT json FROM records WHERE id = ?1 AND collection = ?2");
    if (!st) return st.error();
    (*st)->Bind(1, node.id);
    if (!node.ordersByRate) (*st)->Bind(2, node.collection);
    if ((*st)->Step()) return std::optional<std::string>{std::string((*st)->Text(0))};
    if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
    return std::optional<std::string>{};
  }

  Result<std::optional<std::string>> ReadCollection(const TreeNode& node) {
    if (auto s = RemoteTreeLayout::CheckCollectionRead(node); !s) return s.error();
    auto children = Query(node, DatabaseQuery::OrderByKey());
    if (!children) return children.error();
    return RemoteTreeLayout::CollectionJson(*children);
  }

  Result<std::optional<int64_t>> StoredRate(std::string_view id) {
    auto st = c_.Prepare("SELECT rate FROM rates WHERE id = ?1");
    if (!st) return st.error();
    (*st)->Bind(1, id);
    if ((*st)->Step()) return std::optional<int64_t>{(*st)->Int64(0)};
    if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
    return std::optional<int64_t>{};
  }

  Status WriteRate(std::string_view id, int32_t rate, std::string_view json) {
    auto old = StoredRate(id);
    if (!old) return old.error();
    if (*old)
      if (auto s = AddRate({}, **old, -1); !s) return s;
    auto st = c_.Prepare(
        "INSERT INTO rates(id, rate, json) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(id) DO UPDATE SET rate = excluded.rate, json = excluded.json");
    if (!st) return st.error();
    if (auto s = (*st)->Bind(1, id).Bind(2, int64_t{rate}).Bind(3, json).Run(); !s) return s;
    return AddRate({}, rate, +1);
  }

  Status RemoveRate(std::string_view id) {
    auto old = StoredRate(id);
    if (!old) return old.error();
    if (!*old) return {};
    auto st = c_.Prepare("DELETE FROM rates WHERE id = ?1");
    if (!st) return st.error();
    if (auto s = (*st)->Bind(1, id).Run(); !s) return s;
    return AddRate({}, **old, -1);
  }

  // A board's entries by (score, id); null when the bounds take in nothing.
  Result<Statement*> BoardQuery(const TreeNode& node, const DatabaseQuery& q, bool last, int64_t limit) {
    Result<Statement*> st = Error{""};
    if (q.order == DatabaseQuery::Order::ByChild) {
      auto bounds = RemoteTreeLayout::RateBoundsOf(q);
      if (!bounds) return static_cast<Statement*>(nullptr);
      st = last ? c_.Prepare(
                      "SELECT id, json FROM scores WHERE board = ?1 AND score >= ?2 AND score <= ?3 "
                      "ORDER BY score DESC, id DESC LIMIT ?4")
                : c_.Prepare(
                      "SELECT id, json FROM scores WHERE board = ?1 AND score >= ?2 AND score <= ?3 "
                      "ORDER BY score, id LIMIT ?4");
      if (!st) return st;
      (*st)->Bind(1, node.board).Bind(2, bounds->low).Bind(3, bounds->high).Bind(4, limit);
      return st;
    }
    st =
        last
            ? c_.Prepare(
                  "SELECT id, json FROM scores WHERE board = ?1 AND id >= ?2 AND id <= ?3 ORDER BY id DESC LIMIT ?4")
            : c_.Prepare("SELECT id, json FROM scores WHERE board = ?1 AND id >= ?2 AND id <= ?3 ORDER BY id LIMIT ?4");
    if (!st) return st;
    (*st)
        ->Bind(1, node.board)
        .Bind(2, q.startKey ? std::string_view(*q.startKey) : kLowestKey)
        .Bind(3, q.endKey ? std::string_view(*q.endKey) : kHighestKey)
        .Bind(4, limit);
    return st;
  }

  Result<std::optional<int64_t>> StoredScore(const TreeNode& node) {
    auto st = c_.Prepare("SELECT score FROM scores WHERE board = ?1 AND id = ?2");
    if (!st) return st.error();
    (*st)->Bind(1, node.board).Bind(2, node.id);
    if ((*st)->Step()) return std::optional<int64_t>{(*st)->Int64(0)};
    if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
    return std::optional<int64_t>{};
  }

  Status WriteScore(const TreeNode& node, int32_t score, std::string_view json) {
    auto old = StoredScore(node);
    if (!old) return old.error();
    if (*old)
      if (auto s = AddRate(node.board, **old, -1); !s) return s;
    auto st = c_.Prepare(
        "INSERT INTO scores(board, id, score, json) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(board, id) DO UPDATE SET score = excluded.score, json = excluded.json");
    if (!st) return st.error();
    if (auto s = (*st)->Bind(1, node.board).Bind(2, node.id).Bind(3, int64_t{score}).Bind(4, json).Run(); !s) return s;
    return AddRate(node.board, score, +1);
  }

  Status RemoveScore(const TreeNode& node) {
    auto old = StoredScore(node);
    if (!old) return old.error();
    if (!*old) return {};
    auto st = c_.Prepare("DELETE FROM scores WHERE board = ?1 AND id = ?2");
    if (!st) return st.error();
    if (auto s = (*st)->Bind(1, node.board).Bind(2, node.id).Run(); !s) return s;
    return AddRate(node.board, **old, -1);
  }

  // board: empty for the rates, else the leaderboard whose scores are counted.
  Status AddRate(std::string_view board, int64_t value, int64_t delta) {
    for (int64_t i = RateNode(value); i <= kRateTreeSize; i += i & -i) {
      if (batch_) {
        (*batch_)[{std::string(board), i}] += delta;
        continue;
      }
      if (auto s = AddToNode(board, i, delta); !s) return s;
    }
    return {};
  }

  Status AddToNode(std::string_view board, int64_t node, int64_t delta) {
    if (!board.empty()) {
      auto st = c_.Prepare(
          "INSERT INTO score_counts(board, node, n) VALUES(?1, ?2, ?3) "
          "ON CONFLICT(board, node) DO UPDATE SET n = n + excluded.n");
      if (!st) return st.error();
      return (*st)->Bind(1, board).Bind(2, node).Bind(3, delta).Run();
    }
    auto st = c_.Prepare(
        "INSERT INTO rate_counts(node, n) VALUES(?1, ?2) ON CONFLICT(node) DO UPDATE SET n = n + excluded.n");
    if (!st) return st.error();
    return (*st)->Bind(1, node).Bind(2, delta).Run();
  }

  // Number of stored values whose node index is at most i.
  Result<int64_t> Prefix(std::string_view board, int64_t i) {
    int64_t sum = 0;
    for (; i > 0; i -= i & -i) {
      auto st = board.empty() ? c_.Prepare("SELECT n FROM rate_counts WHERE node = ?1")
                              : c_.Prepare("SELECT n FROM score_counts WHERE node = ?1 AND board = ?2");
      if (!st) return st.error();
      (*st)->Bind(1, i);
      if (!board.empty()) (*st)->Bind(2, board);
      if ((*st)->Step()) sum += (*st)->Int64(0);
      if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
    }
    return sum;
  }

  SqliteConnection& c_;
  std::optional<std::map<std::pair<std::string, int64_t>, int64_t>> batch_;
};

template <class T>
Result<T> Failed(const Error& e) {
  return e;
}

}  // namespace

Result<std::unique_ptr<SqliteRealtimeDatabase>> SqliteRealtimeDatabase::Open(const Options& options) {
  std::unique_ptr<SqliteRealtimeDatabase> db(new SqliteRealtimeDatabase());
  int workers = std::clamp(options.workers, 1, 16);
  for (int i = 0; i < workers; ++i) {
    auto connection = SqliteConnection::Open(options.file);
    if (!connection) return connection.error();
    if (i == 0)
      if (auto s = (*connection)->Exec(kSchema); !s) return Error{options.file.string() + ": " + s.message()};
    db->connections_.push_back(std::move(*connection));
  }
  for (size_t i = 0; i < db->connections_.size(); ++i) {
    bool writer = i == 0, reader = i > 0 || db->connections_.size() == 1;
    db->workers_.emplace_back(
        [raw = db.get(), c = db->connections_[i].get(), writer, reader] { raw->WorkerLoop(*c, writer, reader); });
  }
  return db;
}

SqliteRealtimeDatabase::~SqliteRealtimeDatabase() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void SqliteRealtimeDatabase::Submit(Task task, bool writes) {
  {
    std::lock_guard lock(mutex_);
    (writes ? writeQueue_ : readQueue_).push_back(std::move(task));
  }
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
      auto& queue = servesWrites && !writeQueue_.empty() ? writeQueue_ : readQueue_;
      task = std::move(queue.front());
      queue.pop_front();
    }
    task(connection);
  }
}

void SqliteRealtimeDatabase::Get(const DatabasePath& path, ValueCallback done) {
  Submit(
      [path, done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::Classify(path);
        auto result = node ? Tree(c).Read(*node) : Failed<std::optional<std::string>>(node.error());
        c.ResetStatements();
        Complete("read", [&] { done(std::move(result)); });
      },
      false);
}

void SqliteRealtimeDatabase::Set(const DatabasePath& path, std::string json, DoneCallback done) {
  Submit(
      [path, json = std::move(json), done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::Classify(path);
        Status result = node ? Tree(c).InTransaction([&] { return Tree(c).Write(*node, json); }) : Status(node.error());
        c.ResetStatements();
        Complete("write", [&] { done(result); });
      },
      true);
}

void SqliteRealtimeDatabase::Remove(const DatabasePath& path, DoneCallback done) {
  Submit(
      [path, done = std::move(done)](SqliteConnection& c) {
        auto node = RemoteTreeLayout::Classify(path);
        Status result = node ? Tree(c).InTransaction([&] { return Tree(c).Remove(*node); }) : Status(node.error());
        c.ResetStatements();
        Complete("remove", [&] { done(result); });
      },
      true);
}

void SqliteRealtimeDatabase::SetMany(std::vector<std::pair<DatabasePath, std::string>> values, DoneCallback done) {
  Submit(
      [values = std::move(values), done = std::move(done)](SqliteConnection& c) {
        Tree tree(c);
        Status result = tree.InTransaction([&]() -> Status {
          tree.BeginBatch();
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
        auto result = node ? Tree(c).Query(*node, query) : Failed<std::vector<DatabaseChild>>(node.error());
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
        auto result = node ? Tree(c).InTransaction([&] { return Tree(c).Count(*node, query); }, false)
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
          Tree tree(c);
          result = tree.InTransaction([&]() -> Result<TransactionOutcome> {
            auto current = tree.Read(*node);
            if (!current) return current.error();
            std::optional<std::string> next;
            try {
              next = update(*current);
            } catch (const std::exception& e) {
              return Error{std::string("transaction update threw: ") + e.what()};
            }
            if (!next) return TransactionOutcome{false, *current};
            if (auto s = tree.Write(*node, *next); !s) return s.error();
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
  Submit(
      [path, delta, writesAtLeast, writes = std::move(writes), done = std::move(done)](SqliteConnection& c) {
        Tree tree(c);
        auto result = [&]() -> Result<int64_t> {
          auto node = RemoteTreeLayout::ClassifyCounter(path);
          if (!node) return node.error();
          auto targetsOr = RemoteTreeLayout::ClassifyWrites(writes);
          if (!targetsOr) return targetsOr.error();
          std::vector<TreeNode>& targets = *targetsOr;
          return tree.InTransaction([&]() -> Result<int64_t> {
            auto current = tree.ReadCounter(*node);
            if (!current) return current.error();
            int64_t value = current->value_or(0);
            if (__builtin_add_overflow(value, delta, &value)) return Error{path.ToString() + " would overflow"};
            if (auto s = tree.WriteCounter(*node, value); !s) return s.error();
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
