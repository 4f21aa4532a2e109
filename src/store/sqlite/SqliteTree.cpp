/*
 * Stores the tree's nodes in SQLite tables: plain records, records ordered by rate, board entries
 * ordered by score, and counters. Each call picks its table from the classified node. Rated
 * records and scores also keep Fenwick trees of how many entries hold each value, so a range can
 * be counted without visiting its rows. Every change of such a row must therefore change the
 * counts too, and callers run writes inside a transaction to keep the two together. During a batch
 * the count changes gather in memory and reach the tables in EndBatch.
 */
#include "store/sqlite/SqliteTree.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"

namespace doodle::store::sqlite {

namespace {

using Kind = TreeNode::Kind;

// Reads ask for length(json) first and take the text only up to the record cap (written out in the
// statements, which are literals).
static_assert(RemoteTreeLayout::kMaxRecordBytes == 524288);

// SQLite's length() counts characters of text, while the cap is in bytes. A character takes at
// least one byte, so a value reported here is over the cap in bytes as well.
Error TooLarge(std::string_view what, int64_t length) {
  return Error{std::string(what) + ": the stored value is " + std::to_string(length) + " characters, larger than the " +
               std::to_string(RemoteTreeLayout::kMaxRecordBytes) + " bytes a record may be; not fetched"};
}

// Runs on each open, so every statement has to tolerate existing tables. Both value indexes end in
// id, which lets entries with equal rates or scores come out in id order straight from the index.
// The count tables hold one row per touched Fenwick node, not per entry.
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
CREATE TABLE IF NOT EXISTS requests(id TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;
)sql";

// Keys are validated segments, all below DEL, so these bounds take in every key.
constexpr std::string_view kLowestKey = "";
constexpr std::string_view kHighestKey = "\x7f";

// Fenwick trees over every 32-bit value, one for the rates and one per leaderboard: node indices
// 1 .. 2^32.
constexpr int64_t kRateTreeSize = int64_t{1} << 32;
// Shifts the signed 32-bit range to start at 1, because a Fenwick walk cannot move on from index
// 0: -2147483648 becomes 1, 0 becomes 2147483649 and 2147483647 becomes 4294967296, the tree's
// size.
int64_t RateNode(int64_t rate) { return rate - std::numeric_limits<int32_t>::min() + 1; }

// The record a capped read found, if any.
Result<std::optional<std::string>> CappedJson(Statement& st, const TreeNode& node) {
  if (!st.Step()) {
    if (st.Failure()) return Error{"online store: " + *st.Failure()};
    return std::optional<std::string>{};
  }
  // The json column is NOT NULL, so a null here can only come from the CASE that drops text over
  // the cap. Column 1 still has the length for the message.
  if (st.IsNull(0)) return TooLarge(node.collection + "/" + node.id, st.Int64(1));
  return std::optional<std::string>{std::string(st.Text(0))};
}

}  // namespace

Status SqliteTree::CreateSchema(SqliteConnection& c) { return c.Exec(kSchema); }

// Reads any kind of node; an empty optional means nothing is stored there, which is not an error.
// A record member is cut out of its whole record, so the size cap applies to the record even when
// the member is small.
Result<std::optional<std::string>> SqliteTree::Read(const TreeNode& node) {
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
      // Both kinds read the same counter row: one answers with the bare number, the other with the
      // JSON of the object around it.
      if (node.kind == Kind::Counter) return std::optional<std::string>{std::to_string(**value)};
      return std::optional<std::string>{RemoteTreeLayout::CounterOwnerJson(node.member, **value)};
    }
  }
  return Error{"unknown node"};
}

Status SqliteTree::Write(const TreeNode& node, std::string_view json) {
  // Comes before the switch because JSON null means removal for every kind; a null written to a
  // collection or a record member thus gets the error text of Remove.
  if (RemoteTreeLayout::IsNullJson(json)) return Remove(node);
  switch (node.kind) {
    case Kind::Collection: return Error{"write the children of \"" + node.collection + "\" one by one"};
    case Kind::RecordMember:
      return Error{"writes below a record (" + node.collection + "/" + node.id + "/" + node.member +
                   ") are not supported; write the whole record"};
    case Kind::Record: {
      // The checked rate is optional. Boards and rate-ordered collections dereference it below, so
      // CheckRecord has to supply one for them.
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
      // An owner object without a counter value removes the counter row instead of storing zero.
      return *value ? WriteCounter(node, **value) : Remove(node);
    }
  }
  return Error{"unknown node"};
}

// Removing something that is not stored succeeds. Rated records and scores have their own paths
// because their counts must go down with the row.
Status SqliteTree::Remove(const TreeNode& node) {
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

// Runs an ordered range query and returns the children in ascending order, whichever end the limit
// takes them from. Every statement chosen here or in BoardQuery selects id, capped json and length
// in that order, so one loop reads them all.
Result<std::vector<DatabaseChild>> SqliteTree::Query(const TreeNode& node, const DatabaseQuery& q) {
  bool last = q.limit == DatabaseQuery::Limit::Last;
  // SQLite reads a negative LIMIT as no limit, so one statement serves both cases.
  int64_t limit = q.limit == DatabaseQuery::Limit::None ? -1 : static_cast<int64_t>(q.limitCount);
  Result<Statement*> st = Error{""};
  if (node.IsBoard()) {
    st = BoardQuery(node, q, last, limit);
    if (!st) return st.error();
    // A null statement is BoardQuery's sign that the range holds no possible score.
    if (!*st) return std::vector<DatabaseChild>{};
  } else if (q.order == DatabaseQuery::Order::ByChild) {
    // This branch reads the rates table without looking at ordersByRate, so only a rate-ordered
    // collection may reach it. Missing bounds mean an empty answer, not an error.
    auto bounds = RemoteTreeLayout::RateBoundsOf(q);
    if (!bounds) return std::vector<DatabaseChild>{};
    st = last ? c_.Prepare(
                    "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM rates WHERE rate >= "
                    "?1 AND rate <= ?2 "
                    "ORDER BY rate DESC, id DESC LIMIT ?3")
              : c_.Prepare(
                    "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM rates WHERE rate >= "
                    "?1 AND rate <= ?2 ORDER BY rate, id LIMIT ?3");
    if (!st) return st.error();
    (*st)->Bind(1, bounds->low).Bind(2, bounds->high).Bind(3, limit);
  } else {
    std::string_view low = q.startKey ? std::string_view(*q.startKey) : kLowestKey;
    std::string_view high = q.endKey ? std::string_view(*q.endKey) : kHighestKey;
    if (node.ordersByRate) {
      st = last ? c_.Prepare(
                      "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM rates WHERE id >= "
                      "?1 AND id <= ?2 ORDER BY id DESC LIMIT ?3")
                : c_.Prepare(
                      "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM rates WHERE id >= "
                      "?1 AND id <= ?2 ORDER BY id LIMIT ?3");
      if (!st) return st.error();
      (*st)->Bind(1, low).Bind(2, high).Bind(3, limit);
    } else {
      st = last ? c_.Prepare(
                      "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM records WHERE "
                      "collection = ?1 AND id >= ?2 AND id <= ?3 "
                      "ORDER BY id DESC LIMIT ?4")
                : c_.Prepare(
                      "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM records WHERE "
                      "collection = ?1 AND id >= ?2 AND id <= ?3 "
                      "ORDER BY id LIMIT ?4");
      if (!st) return st.error();
      (*st)->Bind(1, node.collection).Bind(2, low).Bind(3, high).Bind(4, limit);
    }
  }
  std::vector<DatabaseChild> children;
  while ((*st)->Step()) {
    // One oversized row does not fail the whole query, unlike a read of that record alone. It has
    // already used up a place in the LIMIT, so the answer can be shorter than asked.
    if ((*st)->IsNull(1)) {
      engine::Log::Warning("online store: skipping " +
                           TooLarge(node.collection + "/" + std::string((*st)->Text(0)), (*st)->Int64(2)).message);
      continue;
    }
    children.push_back({std::string((*st)->Text(0)), std::string((*st)->Text(1))});
  }
  if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
  // The last entries are fetched in descending order so that LIMIT keeps the right ones. For the
  // last 2 of a, b, c the rows arrive as c, b and are turned round to b, c.
  if (last) std::reverse(children.begin(), children.end());
  return children;
}

// Counts the entries in a range. Ranges of rates or scores use the Fenwick tree, ranges of ids use
// COUNT(*). The query's limit is not applied.
Result<int64_t> SqliteTree::Count(const TreeNode& node, const DatabaseQuery& q) {
  if (q.order == DatabaseQuery::Order::ByChild) {
    auto bounds = RemoteTreeLayout::RateBoundsOf(q);
    if (!bounds) return int64_t{0};
    const std::string_view board = node.board;
    auto high = Prefix(board, RateNode(bounds->high));
    if (!high) return high;
    // Subtracting everything below the range leaves the range: for 10 to 20, the entries up to 20
    // minus those up to 9. At the lowest rate the index becomes 0 and Prefix returns 0. The two
    // walks are separate reads, so they need one transaction to agree.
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
    // COUNT(*) yields a row even for an empty range, so having none means the statement failed.
    if (!(*st)->Step()) return Error{"online store: " + (*st)->Failure().value_or("no count")};
    return (*st)->Int64(0);
  }
  std::string_view low = q.startKey ? std::string_view(*q.startKey) : kLowestKey;
  std::string_view high = q.endKey ? std::string_view(*q.endKey) : kHighestKey;
  // The collection is ?3 so that the id bounds keep the same places in both statements.
  Result<Statement*> st =
      node.ordersByRate ? c_.Prepare("SELECT COUNT(*) FROM rates WHERE id >= ?1 AND id <= ?2")
                        : c_.Prepare("SELECT COUNT(*) FROM records WHERE collection = ?3 AND id >= ?1 AND id <= ?2");
  if (!st) return st.error();
  (*st)->Bind(1, low).Bind(2, high);
  if (!node.ordersByRate) (*st)->Bind(3, node.collection);
  if (!(*st)->Step()) return Error{"online store: " + (*st)->Failure().value_or("no count")};
  return (*st)->Int64(0);
}

// Keeps a counter that was never stored apart from one that holds 0.
Result<std::optional<int64_t>> SqliteTree::ReadCounter(const TreeNode& node) {
  auto st = c_.Prepare("SELECT value FROM counters WHERE collection = ?1 AND id = ?2");
  if (!st) return st.error();
  (*st)->Bind(1, node.collection).Bind(2, node.id);
  if ((*st)->Step()) return std::optional<int64_t>{(*st)->Int64(0)};
  if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
  return std::optional<int64_t>{};
}

Result<std::optional<int64_t>> SqliteTree::RequestOutcome(std::string_view requestId) {
  auto st = c_.Prepare("SELECT value FROM requests WHERE id = ?1");
  if (!st) return st.error();
  (*st)->Bind(1, requestId);
  if ((*st)->Step()) return std::optional<int64_t>{(*st)->Int64(0)};
  if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
  return std::optional<int64_t>{};
}

// A plain insert, so an id already present fails on the primary key. Callers look it up with
// RequestOutcome first, in the same transaction.
Status SqliteTree::RememberRequest(std::string_view requestId, int64_t value) {
  auto st = c_.Prepare("INSERT INTO requests(id, value) VALUES(?1, ?2)");
  if (!st) return st.error();
  return (*st)->Bind(1, requestId).Bind(2, value).Run();
}

Status SqliteTree::WriteCounter(const TreeNode& node, int64_t value) {
  auto st = c_.Prepare(
      "INSERT INTO counters(collection, id, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(collection, id) DO UPDATE SET value = excluded.value");
  if (!st) return st.error();
  return (*st)->Bind(1, node.collection).Bind(2, node.id).Bind(3, value).Run();
}

// Writes the gathered count changes and leaves batch mode; BeginBatch must have come first. Each
// node is written once: 1000 new rates all pass through the topmost node, which gets a single
// +1000. Changes that cancel out, as when a record is rewritten with the same rate, are not
// written.
Status SqliteTree::EndBatch() {
  auto deltas = std::move(*batch_);
  batch_.reset();
  for (const auto& [node, delta] : deltas)
    if (delta != 0)
      if (auto s = AddToNode(node.first, node.second, delta); !s) return s;
  return {};
}

Result<std::optional<std::string>> SqliteTree::ReadRecord(const TreeNode& node) {
  if (node.IsBoard()) {
    auto st = c_.Prepare(
        "SELECT CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM scores WHERE board = ?1 AND id = ?2");
    if (!st) return st.error();
    (*st)->Bind(1, node.board).Bind(2, node.id);
    return CappedJson(**st, node);
  }
  // The id is ?1 in both statements; the rates table has no collection column, so ?2 exists only
  // for plain records.
  auto st =
      node.ordersByRate
          ? c_.Prepare("SELECT CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM rates WHERE id = ?1")
          : c_.Prepare(
                "SELECT CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM records WHERE id = ?1 AND "
                "collection = ?2");
  if (!st) return st.error();
  (*st)->Bind(1, node.id);
  if (!node.ordersByRate) (*st)->Bind(2, node.collection);
  return CappedJson(**st, node);
}

Result<std::optional<std::string>> SqliteTree::ReadCollection(const TreeNode& node) {
  if (auto s = RemoteTreeLayout::CheckCollectionRead(node); !s) return s.error();
  auto children = Query(node, DatabaseQuery::OrderByKey());
  if (!children) return children.error();
  return RemoteTreeLayout::CollectionJson(*children);
}

Result<std::optional<int64_t>> SqliteTree::StoredRate(std::string_view id) {
  auto st = c_.Prepare("SELECT rate FROM rates WHERE id = ?1");
  if (!st) return st.error();
  (*st)->Bind(1, id);
  if ((*st)->Step()) return std::optional<int64_t>{(*st)->Int64(0)};
  if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
  return std::optional<int64_t>{};
}

// Stores a rated record and moves its count. The old rate must be read before the upsert replaces
// it, as nothing else tells which nodes to lower. A change from 5 to 8 takes one from the nodes of
// 5 and adds one to those of 8; a new record only adds.
Status SqliteTree::WriteRate(std::string_view id, int32_t rate, std::string_view json) {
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

Status SqliteTree::RemoveRate(std::string_view id) {
  auto old = StoredRate(id);
  if (!old) return old.error();
  // Without a stored row there is nothing to take out; lowering the counts anyway would make later
  // range counts too small.
  if (!*old) return {};
  auto st = c_.Prepare("DELETE FROM rates WHERE id = ?1");
  if (!st) return st.error();
  if (auto s = (*st)->Bind(1, id).Run(); !s) return s;
  return AddRate({}, **old, -1);
}

// Prepares and binds a query on one board, by score or by id, and leaves the stepping to Query. A
// null statement inside a successful result means the range is empty.
Result<Statement*> SqliteTree::BoardQuery(const TreeNode& node, const DatabaseQuery& q, bool last, int64_t limit) {
  Result<Statement*> st = Error{""};
  if (q.order == DatabaseQuery::Order::ByChild) {
    auto bounds = RemoteTreeLayout::RateBoundsOf(q);
    if (!bounds) return static_cast<Statement*>(nullptr);
    st = last ? c_.Prepare(
                    "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM scores WHERE board = "
                    "?1 AND score >= ?2 AND score <= ?3 "
                    "ORDER BY score DESC, id DESC LIMIT ?4")
              : c_.Prepare(
                    "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM scores WHERE board = "
                    "?1 AND score >= ?2 AND score <= ?3 "
                    "ORDER BY score, id LIMIT ?4");
    if (!st) return st;
    (*st)->Bind(1, node.board).Bind(2, bounds->low).Bind(3, bounds->high).Bind(4, limit);
    return st;
  }
  st = last ? c_.Prepare(
                  "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM scores WHERE board = "
                  "?1 AND id >= ?2 AND id <= ?3 ORDER BY id DESC LIMIT ?4")
            : c_.Prepare(
                  "SELECT id, CASE WHEN length(json) <= 524288 THEN json END, length(json) FROM scores WHERE board = "
                  "?1 AND id >= ?2 AND id <= ?3 ORDER BY id LIMIT ?4");
  if (!st) return st;
  (*st)
      ->Bind(1, node.board)
      .Bind(2, q.startKey ? std::string_view(*q.startKey) : kLowestKey)
      .Bind(3, q.endKey ? std::string_view(*q.endKey) : kHighestKey)
      .Bind(4, limit);
  return st;
}

Result<std::optional<int64_t>> SqliteTree::StoredScore(const TreeNode& node) {
  auto st = c_.Prepare("SELECT score FROM scores WHERE board = ?1 AND id = ?2");
  if (!st) return st.error();
  (*st)->Bind(1, node.board).Bind(2, node.id);
  if ((*st)->Step()) return std::optional<int64_t>{(*st)->Int64(0)};
  if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
  return std::optional<int64_t>{};
}

// Works like WriteRate, but on the board's own tree: the old score is read and taken out of the
// counts before the row is replaced.
Status SqliteTree::WriteScore(const TreeNode& node, int32_t score, std::string_view json) {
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

Status SqliteTree::RemoveScore(const TreeNode& node) {
  auto old = StoredScore(node);
  if (!old) return old.error();
  // An entry that is not on the board leaves the counts alone.
  if (!*old) return {};
  auto st = c_.Prepare("DELETE FROM scores WHERE board = ?1 AND id = ?2");
  if (!st) return st.error();
  if (auto s = (*st)->Bind(1, node.board).Bind(2, node.id).Run(); !s) return s;
  return AddRate(node.board, **old, -1);
}

// Adds delta to every Fenwick node whose range includes the value. Adding the lowest set bit leads
// to the next such node: index 5 goes to 6, 8, 16 and on by doubling up to 2^32, at most 33 nodes.
Status SqliteTree::AddRate(std::string_view board, int64_t value, int64_t delta) {
  for (int64_t i = RateNode(value); i <= kRateTreeSize; i += i & -i) {
    // The tables stay behind until EndBatch, so a count by rate or score taken during a batch
    // would not see these changes.
    if (batch_) {
      (*batch_)[{std::string(board), i}] += delta;
      continue;
    }
    if (auto s = AddToNode(board, i, delta); !s) return s;
  }
  return {};
}

// An empty board name selects the tree of the rates; any other name selects that board's tree. The
// row is created on first use and later deltas are added to it, so untouched nodes take no space.
Status SqliteTree::AddToNode(std::string_view board, int64_t node, int64_t delta) {
  if (!board.empty()) {
    auto st = c_.Prepare(
        "INSERT INTO score_counts(board, node, n) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(board, node) DO UPDATE SET n = n + excluded.n");
    if (!st) return st.error();
    return (*st)->Bind(1, board).Bind(2, node).Bind(3, delta).Run();
  }
  auto st =
      c_.Prepare("INSERT INTO rate_counts(node, n) VALUES(?1, ?2) ON CONFLICT(node) DO UPDATE SET n = n + excluded.n");
  if (!st) return st.error();
  return (*st)->Bind(1, node).Bind(2, delta).Run();
}

// Sums the entries at indices 1 to i in one tree. Removing the lowest set bit jumps to the range
// just before: 13 reads nodes 13, 12 and 8, which cover 13, 9 to 12 and 1 to 8. That is one read
// per set bit, 32 at most.
Result<int64_t> SqliteTree::Prefix(std::string_view board, int64_t i) {
  int64_t sum = 0;
  for (; i > 0; i -= i & -i) {
    auto st = board.empty() ? c_.Prepare("SELECT n FROM rate_counts WHERE node = ?1")
                            : c_.Prepare("SELECT n FROM score_counts WHERE node = ?1 AND board = ?2");
    if (!st) return st.error();
    (*st)->Bind(1, i);
    if (!board.empty()) (*st)->Bind(2, board);
    // A node with no row was never touched and counts as zero; only a recorded failure ends the
    // sum early.
    if ((*st)->Step()) sum += (*st)->Int64(0);
    if ((*st)->Failure()) return Error{"online store: " + *(*st)->Failure()};
  }
  return sum;
}

}  // namespace doodle::store::sqlite
