/*
 * Serves database calls from Redis: public methods queue tasks, and one worker thread runs them in
 * order. A task classifies its path into a TreeNode and hands it to a short-lived Tree, which
 * sends commands through the router, decodes the replies and returns a result for the caller's
 * callback. Record writes take two steps: a script stores the value and raises the character's
 * version, then the sorted-set indexes take the entry under that version. Queries find ids in
 * those indexes and fetch the values round them. A mutex guards the queue and its flags, while the
 * spinning worker reads the count without it.
 */
#include "store/redis/RedisRealtimeDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>

#include "engine/Log.h"
#include "platform/Json.h"
#include "store/RemoteTreeLayout.h"
#include "store/redis/RedisSlot.h"

namespace doodle::store::redis {

namespace {

using Kind = TreeNode::Kind;
using Clock = std::chrono::steady_clock;

// KEYS[1]: the character's version counter, KEYS[2..]: its nodes; ARGV: 'set' | 'del' and the
// value, per node. Returns the new version.
constexpr const char* kRecordScript = R"lua(
local v = redis.call('INCR', KEYS[1])
for i = 2, #KEYS do
  if ARGV[2 * i - 3] == 'set' then redis.call('SET', KEYS[i], ARGV[2 * i - 2]) else redis.call('DEL', KEYS[i]) end
end
return v
)lua";

// KEYS[1]: the counter, KEYS[2]: the character's version counter, with ARGV[3] = 'once' KEYS[3]:
// the request's key, then the character's nodes written once the counter reaches ARGV[2];
// ARGV[1]: the delta, then 'set' | 'del' and the value per node. Returns {count, version}, the
// version 0 when nothing was written. A request seen before gets its first answer again, for a
// week, without counting twice; its version lets the caller finish the index step it missed.
constexpr const char* kIncrementScript = R"lua(
local first = 3
if ARGV[3] == 'once' then
  first = 4
  local seen = redis.call('GET', KEYS[3])
  if seen then
    local colon = string.find(seen, ':', 1, true)
    return {tonumber(string.sub(seen, 1, colon - 1)), tonumber(string.sub(seen, colon + 1))}
  end
end
local n = redis.call('INCRBY', KEYS[1], ARGV[1])
local v = 0
if n >= tonumber(ARGV[2]) and #KEYS >= first then
  v = redis.call('INCR', KEYS[2])
  for i = first, #KEYS do
    local op, value = ARGV[2 * (i - first) + 4], ARGV[2 * (i - first) + 5]
    if op == 'set' then redis.call('SET', KEYS[i], value) else redis.call('DEL', KEYS[i]) end
  end
end
if first == 4 then redis.call('SET', KEYS[3], n .. ':' .. v, 'EX', 604800) end
return {n, v}
)lua";

// One shard of a collection. KEYS[1]: versions, KEYS[2]: key index, KEYS[3]: score index (when
// the collection has one); ARGV in fours: id, version, 'set' | 'del', score. An entry older than
// the one the shard holds changes nothing.
constexpr const char* kIndexScript = R"lua(
for i = 1, #ARGV, 4 do
  local id, v = ARGV[i], tonumber(ARGV[i + 1])
  if v > tonumber(redis.call('HGET', KEYS[1], id) or '0') then
    redis.call('HSET', KEYS[1], id, v)
    if ARGV[i + 2] == 'set' then
      redis.call('ZADD', KEYS[2], 0, id)
      if KEYS[3] then redis.call('ZADD', KEYS[3], ARGV[i + 3], id) end
    else
      redis.call('ZREM', KEYS[2], id)
      if KEYS[3] then redis.call('ZREM', KEYS[3], id) end
    end
  end
end
return 0
)lua";

// One server only: the range and the fetch of what it found in one round trip. KEYS[1]: the
// index; ARGV: 'BYLEX' | 'BYSCORE', from, to, 'REV' | '', limit (-1 for none), the largest length
// to fetch, then a key head and tail per value to fetch round each id; values over that length
// come back as their length, as from kCappedGetScript. The values' keys come from the range, so this cannot run
// on a cluster, where a script touches the slot of its declared keys only.
constexpr const char* kRangeFetchScript = R"lua(
local args = {ARGV[2], ARGV[3], ARGV[1]}
if ARGV[4] == 'REV' then args[#args + 1] = 'REV' end
if tonumber(ARGV[5]) >= 0 then
  args[#args + 1] = 'LIMIT'; args[#args + 1] = '0'; args[#args + 1] = ARGV[5]
end
local ids = redis.call('ZRANGE', KEYS[1], unpack(args))
local cap = tonumber(ARGV[6])
local out = {}
for _, id in ipairs(ids) do
  local row = {id}
  for j = 7, #ARGV, 2 do
    local key = ARGV[j] .. id .. ARGV[j + 1]
    local n = redis.call('STRLEN', key)
    if n > cap then row[#row + 1] = n else row[#row + 1] = redis.call('GET', key) end
  end
  out[#out + 1] = row
end
return out
)lua";

// Read-only (EVAL_RO), so a replica may answer it. KEYS: values of one slot to fetch; ARGV[1]: the largest length to
// fetch. Each answer is the value, nil when absent, or the value's length when it is larger: a huge value is refused
// without being sent.
constexpr const char* kCappedGetScript = R"lua(
local cap = tonumber(ARGV[1])
local out = {}
for i = 1, #KEYS do
  local n = redis.call('STRLEN', KEYS[i])
  if n > cap then out[i] = n else out[i] = redis.call('GET', KEYS[i]) end
end
return out
)lua";

// Bounds the retries of one transaction, so a key under constant writes ends in an error instead
// of holding the only worker forever.
constexpr size_t kMaxTransactionAttempts = 100;
constexpr size_t kBulkChunk = 1000;
// Each entry takes four script arguments, so a full call carries 1000 of them.
constexpr size_t kIndexEntriesPerCall = 250;

std::string OpName(bool set) { return set ? "set" : "del"; }

// A planned write of one node: the value (nullopt removes) and, for an indexed record, its score.
struct Planned {
  TreeNode node;
  std::optional<std::string> value;
  // Empty for removals and counters; the index step then sends 0 in its place.
  std::optional<int32_t> score;
  bool IsRecord() const { return !node.isCounterCollection; }
};

// One index entry to bring a shard up to date.
struct IndexEntry {
  // Points at a Planned the caller owns, which must stay in place until the index commands are
  // built.
  const Planned* write;
  int64_t version;
};

// An id found by an index, with its score in score order.
struct Found {
  std::string id;
  // Stays 0 for key-order queries, so that sorting falls through to the id.
  double score = 0;
};

// Turns classified nodes into Redis commands and their replies back into results. It holds only
// references and is built anew for each task, so the database object must outlive it.
class Tree {
 public:
  Tree(RedisRouter& router, const RedisKeyLayout& keys, const RedisOptions& options)
      : r_(router), keys_(keys), options_(options) {}

  int SlotOf(const TreeNode& n) const { return RedisSlot::Of(keys_.ValueKey(n)); }

  // Transport failures and error replies both come back as an Error, so callers need to check only
  // once. The command name, args[0], goes into the message.
  Result<RedisReply> Run(int slot, const std::vector<std::string>& args, bool read = false) {
    auto reply = r_.Run(slot, args, read);
    if (!reply) return reply;
    if (reply->type == RedisReply::Type::Error) return Error{r_.Name() + ": " + args[0] + ": " + reply->text};
    return reply;
  }
  // Replies are matched to commands by position. The first error reply fails the whole batch,
  // though its other commands may already have taken effect.
  Result<std::vector<RedisReply>> RunAll(const std::vector<SlotCommand>& commands, bool read = false) {
    auto replies = r_.RunAll(commands, read);
    if (!replies) return replies;
    for (size_t i = 0; i < replies->size(); ++i)
      if ((*replies)[i].type == RedisReply::Type::Error)
        return Error{r_.Name() + ": " + commands[i].args[0] + ": " + (*replies)[i].text};
    return replies;
  }

  // Checks a write and brings it into stored form without touching Redis, so bad input fails
  // before anything is sent. Write, Increment, Transaction and SetMany all pass through here.
  Result<Planned> Plan(const TreeNode& n, std::optional<std::string_view> json) {
    // A JSON null means removal, so from here on both forms take the same path.
    if (json && RemoteTreeLayout::IsNullJson(*json)) json.reset();
    switch (n.kind) {
      case Kind::Collection:
        return Error{(json ? "write" : "remove") + std::string(" the children of \"") + n.collection + "\" one by one"};
      case Kind::RecordMember:
        return Error{"writes below a record (" + n.collection + "/" + n.id + "/" + n.member + ") are not supported"};
      case Kind::Record: {
        if (!json) return Planned{n, std::nullopt, std::nullopt};
        // CheckRecord both validates the JSON and yields the score for the index, if the record
        // has one.
        auto score = RemoteTreeLayout::CheckRecord(n, *json);
        if (!score) return score.error();
        return Planned{n, std::string(*json), *score};
      }
      case Kind::Counter:
      case Kind::CounterOwner: {
        if (!json) return Planned{n, std::nullopt, std::nullopt};
        // A counter is stored as bare decimal text, which is what INCRBY needs to work on the same
        // key later. The two kinds differ only in the JSON they accept.
        std::optional<int64_t> value;
        if (n.kind == Kind::Counter) {
          auto parsed = RemoteTreeLayout::ParseCounter(*json);
          if (!parsed) return parsed.error();
          value = *parsed;
        } else {
          auto parsed = RemoteTreeLayout::ParseCounterOwner(n, *json);
          if (!parsed) return parsed.error();
          value = *parsed;
        }
        // An owner object may parse well and still hold no count, which removes the counter.
        if (!value) return Planned{n, std::nullopt, std::nullopt};
        return Planned{n, std::to_string(*value), std::nullopt};
      }
    }
    return Error{"unknown node"};
  }

  // The command that stores one planned write on its character's slot. A record write answers
  // with its version, which its index entries carry.
  SlotCommand WriteCommand(const Planned& w) const {
    const std::string key = keys_.ValueKey(w.node);
    // Counters appear in no index, so a plain SET or DEL is enough and no version is spent on
    // them.
    if (!w.IsRecord()) {
      if (w.value) return {RedisSlot::Of(key), {"SET", key, *w.value}};
      return {RedisSlot::Of(key), {"DEL", key}};
    }
    // The version key and the value key share the id as hash tag, which lets one script touch both
    // on a cluster. For a removal the last argument only keeps the pairs complete; the script does
    // not read it.
    return {RedisSlot::Of(key),
            {"EVAL", kRecordScript, "2", keys_.VersionKey(w.node.id), key, OpName(w.value.has_value()),
             w.value.value_or("")}};
  }

  // Index scripts for record writes, one per shard and collection, at most a few hundred entries each.
  std::vector<SlotCommand> IndexCommands(const std::vector<IndexEntry>& entries) const {
    // Groups by collection scope and shard, because one script call may touch only the keys of one
    // shard and those keys are named after the collection. The groups hold pointers into entries,
    // which therefore must not change while this runs.
    std::map<std::pair<std::string, int>, std::vector<const IndexEntry*>> groups;
    for (const auto& e : entries)
      groups[{RedisKeyLayout::Scope(e.write->node), keys_.ShardOf(e.write->node.id)}].push_back(&e);
    std::vector<SlotCommand> commands;
    for (const auto& [where, group] : groups) {
      const TreeNode& n = group.front()->write->node;
      const int shard = where.second;
      // Splits a large group: 600 entries for one shard become calls of 250, 250 and 100. The key
      // names are built again for each call because the score index name is moved into the
      // arguments.
      for (size_t start = 0; start < group.size(); start += kIndexEntriesPerCall) {
        std::string scoreIndex = keys_.ScoreIndex(n, shard);
        // The key count must match the keys that follow: two without a score index, three with
        // one. The script tests KEYS[3] to tell the cases apart.
        std::vector<std::string> args{"EVAL", kIndexScript, scoreIndex.empty() ? "2" : "3", keys_.Versions(n, shard),
                                      keys_.KeyIndex(n, shard)};
        if (!scoreIndex.empty()) args.push_back(std::move(scoreIndex));
        for (size_t i = start; i < std::min(group.size(), start + kIndexEntriesPerCall); ++i) {
          const IndexEntry& e = *group[i];
          // Four arguments per entry, in the order the script's loop steps through them.
          args.insert(args.end(), {e.write->node.id, std::to_string(e.version), OpName(e.write->value.has_value()),
                                   e.write->score ? std::to_string(*e.write->score) : "0"});
        }
        commands.push_back({keys_.ShardSlot(shard), std::move(args)});
      }
    }
    return commands;
  }

  // Brings the indexes up to date after the records are stored. Since the script skips versions
  // that are not newer than the one held, sending the same entries again is harmless, and writes
  // to one id may arrive in either order: after version 8, a late version 7 changes nothing.
  Status UpdateIndexes(const std::vector<IndexEntry>& entries) {
    if (entries.empty()) return {};
    auto replies = RunAll(IndexCommands(entries));
    if (!replies) return replies.error();
    return {};
  }

  // Stores the value first and indexes it second, as the two live in different slots on a cluster
  // and cannot share one script. An error from the second step is returned even though the record
  // is already stored.
  Status Write(const TreeNode& n, std::optional<std::string_view> json) {
    auto w = Plan(n, json);
    if (!w) return w.error();
    SlotCommand command = WriteCommand(*w);
    auto reply = Run(command.slot, command.args);
    if (!reply) return reply.error();
    if (!w->IsRecord()) return {};
    // The record script answers with the new version as an integer, and the index entry carries it
    // on.
    return UpdateIndexes({{&*w, reply->integer}});
  }

  // Collections are assembled through a query. Any other node is one key, fetched through the
  // capped script, which answers with an array of one element.
  Result<std::optional<std::string>> Read(const TreeNode& n) {
    if (n.kind == Kind::Collection) return ReadCollection(n);
    const std::string key = keys_.ValueKey(n);
    auto reply = Run(RedisSlot::Of(key), CappedGet({key}), true);
    if (!reply) return reply.error();
    if (reply->type != RedisReply::Type::Array || reply->elements.size() != 1)
      return Error{r_.Name() + ": the read gave no value"};
    return Decode(n, reply->elements.front());
  }

  // Turns a stored value into the JSON its node stands for, taking the text out of the reply. Read
  // passes elements of the capped script and Transaction passes a plain GET reply, so both see the
  // same value for a node.
  Result<std::optional<std::string>> Decode(const TreeNode& n, RedisReply& reply) {
    if (reply.type == RedisReply::Type::Nil) return std::optional<std::string>{};
    // The capped script sends a length in place of a value over the limit, so an integer here is a
    // size, not a counter; counters arrive as text.
    if (reply.type == RedisReply::Type::Integer) return TooLarge(keys_.ValueKey(n), reply.integer);
    if (reply.type != RedisReply::Type::String) return Error{r_.Name() + ": GET gave no text"};
    switch (n.kind) {
      case Kind::Record: return std::optional<std::string>{std::move(reply.text)};
      // The record is stored whole under one key, so a member is cut out after fetching all of it.
      case Kind::RecordMember: return RemoteTreeLayout::MemberOf(reply.text, n.member);
      case Kind::Counter:
      case Kind::CounterOwner: {
        // Parsing again catches a key that holds something other than a number, and the message
        // then names the key.
        auto value = RemoteTreeLayout::ParseCounter(reply.text);
        if (!value) return Error{keys_.ValueKey(n) + ": " + value.message()};
        if (n.kind == Kind::Counter) return std::optional<std::string>{std::to_string(*value)};
        // Only the number is stored; the owner object is built round it with the member's name.
        return std::optional<std::string>{RemoteTreeLayout::CounterOwnerJson(n.member, *value)};
      }
      default: return Error{"unknown node"};
    }
  }

  // The children a query names, with the record of each in every collection of `fetch`.
  Result<std::vector<std::pair<DatabaseChild, std::vector<std::optional<std::string>>>>> QueryFetching(
      const TreeNode& n, const DatabaseQuery& q, const std::vector<TreeNode>& also) {
    using Rows = std::vector<std::pair<DatabaseChild, std::vector<std::optional<std::string>>>>;
    // Answered here without asking Redis, so the range code below never sees a limit of zero.
    if (q.limit != DatabaseQuery::Limit::None && q.limitCount == 0) return Rows{};
    std::optional<std::vector<Found>> found;
    // One server with a single shard can do the range and the fetch in one script. Otherwise it
    // takes two rounds: ids from every shard, then the values from the slots of those ids.
    if (!r_.Clustered() && keys_.Shards() == 1) return RangeFetch(n, q, also);
    auto ids = Range(n, q);
    if (!ids) return ids.error();
    Rows rows;
    if (ids->empty()) return rows;
    // A child's value and its joined records share the child's slot: one script each.
    std::vector<SlotCommand> gets;
    // Only the id changes from row to row; the collection, the board and the counter member stay
    // as in the queried node.
    TreeNode child = n;
    for (const auto& f : *ids) {
      child.id = f.id;
      std::vector<std::string> keys{keys_.ValueKey(child)};
      for (TreeNode other : also) {
        other.id = f.id;
        keys.push_back(keys_.ValueKey(other));
      }
      // The child's own key comes first and the joined ones follow in the order of also, which is
      // the order RowOf expects.
      gets.push_back({RedisSlot::Of(keys.front()), CappedGet(keys)});
    }
    auto values = RunAll(gets, true);
    if (!values) return values.error();
    // The replies follow the order of ids, so the rows keep the query's order. Rows that RowOf
    // drops are not replaced, so a query limited to 10 may return 9.
    for (size_t i = 0; i < ids->size(); ++i) {
      auto row = RowOf((*ids)[i].id, n, also, (*values)[i].elements, 0);
      if (row) rows.push_back(std::move(*row));
    }
    return rows;
  }

  Result<std::vector<DatabaseChild>> Query(const TreeNode& n, const DatabaseQuery& q) {
    auto rows = QueryFetching(n, q, {});
    if (!rows) return rows.error();
    std::vector<DatabaseChild> children;
    children.reserve(rows->size());
    for (auto& row : *rows) children.push_back(std::move(row.first));
    return children;
  }

  // Asks each shard how many index entries fall within the bounds and adds up the answers. No
  // record is fetched, and the query's limit plays no part.
  Result<int64_t> Count(const TreeNode& n, const DatabaseQuery& q) {
    std::vector<SlotCommand> counts;
    for (int s = 0; s < keys_.Shards(); ++s) {
      if (q.order == DatabaseQuery::Order::ByChild) {
        auto bounds = RemoteTreeLayout::RateBoundsOf(q);
        // No usable bounds means nothing can match, so the answer is zero without a request.
        if (!bounds) return int64_t{0};
        counts.push_back(
            {keys_.ShardSlot(s),
             {"ZCOUNT", keys_.ScoreIndex(n, s), std::to_string(bounds->low), std::to_string(bounds->high)}});
      } else {
        // The bracket makes a bound inclusive, while - and + stand for the open ends of the key
        // order. ZLEXCOUNT needs equal scores throughout, which holds because the index script
        // adds every id to this index with score 0.
        counts.push_back({keys_.ShardSlot(s),
                          {"ZLEXCOUNT", keys_.KeyIndex(n, s), q.startKey ? "[" + *q.startKey : "-",
                           q.endKey ? "[" + *q.endKey : "+"}});
      }
    }
    auto replies = RunAll(counts, true);
    if (!replies) return replies.error();
    int64_t total = 0;
    for (const auto& r : *replies) total += r.integer;
    return total;
  }

  // Adds delta to the counter and, once the count has reached atLeast, stores the given records in
  // the same script, so no other client sees one without the other. With atLeast 10 and a delta of
  // 1, the step from 8 to 9 writes nothing, while the step to 10 and those after it write the
  // records.
  Result<int64_t> Increment(const TreeNode& counter, int64_t delta, int64_t atLeast,
                            const std::vector<std::pair<TreeNode, std::optional<std::string>>>& writes,
                            const std::string& requestId) {
    std::vector<Planned> planned;
    for (const auto& [node, json] : writes) {
      // The script touches all its keys at once, so they must share the counter's slot, and that
      // holds only for the same id. Counters are refused as targets because the script writes
      // under a record version.
      if (node.id != counter.id || node.isCounterCollection)
        return Error{"the writes of an increment go to records of its own character (" + counter.id + "), not to " +
                     node.collection + "/" + node.id};
      auto w = Plan(node, json ? std::optional<std::string_view>(*json) : std::nullopt);
      if (!w) return w.error();
      planned.push_back(std::move(*w));
    }
    const bool once = !requestId.empty();
    // The key count covers the counter, the version, the request key if there is one, and the
    // records: with a request id and two writes that is 2 + 1 + 2 = 5.
    std::vector<std::string> args{"EVAL", kIncrementScript, std::to_string(2 + (once ? 1 : 0) + planned.size()),
                                  keys_.ValueKey(counter), keys_.VersionKey(counter.id)};
    if (once) args.push_back(keys_.RequestKey(counter.id, requestId));
    for (const auto& w : planned) args.push_back(keys_.ValueKey(w.node));
    // The third argument is sent in either case, so the pairs after it start at ARGV[4] with or
    // without a request key.
    args.insert(args.end(), {std::to_string(delta), std::to_string(atLeast), once ? "once" : ""});
    for (const auto& w : planned) args.insert(args.end(), {OpName(w.value.has_value()), w.value.value_or("")});
    auto reply = RunDurable(SlotOf(counter), args);
    if (!reply) return reply.error();
    if (reply->type != RedisReply::Type::Array || reply->elements.size() != 2)
      return Error{r_.Name() + ": the increment gave no count"};
    const int64_t count = reply->elements[0].integer, version = reply->elements[1].integer;
    // A version of 0 says that no record was written, so there is nothing to index. A repeated
    // request brings back its first version, so an index step that failed the first time is made
    // up here, and one that succeeded is skipped by the script.
    if (version > 0) {
      std::vector<IndexEntry> entries;
      for (const auto& w : planned) entries.push_back({&w, version});
      if (auto s = UpdateIndexes(entries); !s) return s.error();
    }
    return count;
  }

  // Optimistic update of one node: WATCH and read, let the callback choose the new value, then
  // write inside MULTI and EXEC. Redis refuses the EXEC if the key changed after the WATCH, and
  // the loop starts over with a fresh read, so update may be called several times for one
  // transaction.
  Result<TransactionOutcome> Transaction(const TreeNode& n, const TransactionUpdate& update) {
    const std::string key = keys_.ValueKey(n);
    const int slot = RedisSlot::Of(key);
    for (size_t attempt = 0; attempt < kMaxTransactionAttempts; ++attempt) {
      auto connection = r_.Master(slot);
      if (!connection) return connection.error();
      // WATCH belongs to a connection, so the read, the write and the EXEC of one attempt must all
      // go through this one.
      RedisConnection& c = **connection;
      // WATCH goes before GET; in the other order, a write between the two would go unnoticed.
      auto watched = c.Pipeline({{"WATCH", key}, {"GET", key}});
      if (!watched) return watched.error();
      // The slot has moved to another node, so the next attempt asks the router for its master
      // again. This uses up one attempt.
      if (r_.FollowMoved((*watched)[1])) continue;
      if ((*watched)[1].type == RedisReply::Type::Error)
        return Unwatch(c, Error{r_.Name() + ": GET: " + (*watched)[1].text});
      auto current = Decode(n, (*watched)[1]);
      if (!current) return Unwatch(c, current.error());
      std::optional<std::string> next;
      // An exception from the callback becomes an error result, so it neither ends the worker
      // thread nor leaves the key watched.
      try {
        next = update(*current);
      } catch (const std::exception& e) {
        return Unwatch(c, Error{std::string("transaction update threw: ") + e.what()});
      }
      // No new value means the callback declined: nothing is written, and the outcome carries the
      // value as read.
      if (!next) {
        Unwatch(c, Error{""});
        return TransactionOutcome{false, *current};
      }
      auto w = Plan(n, *next);
      if (!w) return Unwatch(c, w.error());
      // Gives three replies: the answer to MULTI, the queueing of the write, and the EXEC with the
      // write's own result inside.
      auto replies = c.Pipeline({{"MULTI"}, WriteCommand(*w).args, {"EXEC"}});
      if (!replies) return replies.error();
      const RedisReply& exec = replies->back();
      if (exec.type == RedisReply::Type::Nil) continue;  // another writer changed the value first
      // On a cluster the refusal may show up when the write is queued or only at the EXEC, so both
      // replies are looked at.
      if (r_.FollowMoved((*replies)[1]) || r_.FollowMoved(exec)) continue;
      if (exec.type == RedisReply::Type::Error) return Error{r_.Name() + ": EXEC: " + exec.text};
      // EXEC can succeed as a whole while the command inside it failed, and that error sits in the
      // elements.
      for (const auto& r : exec.elements)
        if (r.type == RedisReply::Type::Error) return Error{r_.Name() + ": " + r.text};
      // The only queued command is the write, so element 0 is the new version from the record
      // script. The index step comes after the EXEC, outside the transaction.
      if (w->IsRecord() && !exec.elements.empty())
        if (auto s = UpdateIndexes({{&*w, exec.elements[0].integer}}); !s) return s.error();
      // An update that returned a JSON null was committed as a removal, so the outcome reports no
      // value instead of the text null.
      if (!w->value) return TransactionOutcome{true, std::nullopt};
      return TransactionOutcome{true, std::move(next)};
    }
    return Error{"the transaction on " + n.collection + "/" + n.id + " kept conflicting with other writers"};
  }

  // Plans every value before sending the first, so one bad entry stops the whole call with nothing
  // written. After that there is no such guarantee: if a later chunk fails, the earlier ones stay
  // stored.
  Status SetMany(const std::vector<std::pair<DatabasePath, std::string>>& values) {
    std::vector<Planned> planned;
    planned.reserve(values.size());
    for (const auto& [path, json] : values) {
      auto node = RemoteTreeLayout::Classify(path);
      if (!node) return Error{path.ToString() + ": " + node.message()};
      auto w = Plan(*node, json);
      if (!w) return Error{path.ToString() + ": " + w.message()};
      planned.push_back(std::move(*w));
    }
    // Each chunk is indexed before the next is written: 2500 values go out as 1000, 1000 and 500.
    // After a failure, at most one chunk of records is left waiting for its index entries.
    for (size_t start = 0; start < planned.size(); start += kBulkChunk) {
      const size_t end = std::min(planned.size(), start + kBulkChunk);
      std::vector<SlotCommand> writes;
      for (size_t i = start; i < end; ++i) writes.push_back(WriteCommand(planned[i]));
      auto replies = RunAll(writes);
      if (!replies) return replies.error();
      std::vector<IndexEntry> entries;
      // Replies count from the start of the chunk while i counts over all values: with start 1000,
      // value 1003 has reply 3.
      for (size_t i = start; i < end; ++i)
        if (planned[i].IsRecord()) entries.push_back({&planned[i], (*replies)[i - start].integer});
      if (auto s = UpdateIndexes(entries); !s) return s;
    }
    return {};
  }

 private:
  // A like or report is acknowledged once a replica holds it, when the settings ask for that.
  Result<RedisReply> RunDurable(int slot, const std::vector<std::string>& args) {
    // Waiting for replicas applies only on a cluster and only with a positive count in the
    // settings; otherwise this is a plain Run.
    if (!r_.Clustered() || options_.replicaAcks <= 0) return Run(slot, args);
    auto reply = r_.RunReplicated(slot, args, options_.replicaAcks, options_.replicaAckTimeoutMs);
    if (!reply) return reply;
    if (reply->type == RedisReply::Type::Error) return Error{r_.Name() + ": " + args[0] + ": " + reply->text};
    return reply;
  }

  // The ids a query names, in its order, merged from every shard.
  Result<std::vector<Found>> Range(const TreeNode& n, const DatabaseQuery& q) {
    const bool last = q.limit == DatabaseQuery::Limit::Last;
    const bool byScore = q.order == DatabaseQuery::Order::ByChild;
    std::string from, to;
    if (byScore) {
      auto bounds = RemoteTreeLayout::RateBoundsOf(q);
      // No usable bounds means an empty result, not an error.
      if (!bounds) return std::vector<Found>{};
      from = std::to_string(bounds->low);
      to = std::to_string(bounds->high);
    } else {
      from = q.startKey ? "[" + *q.startKey : "-";
      to = q.endKey ? "[" + *q.endKey : "+";
    }
    std::vector<SlotCommand> ranges;
    for (int s = 0; s < keys_.Shards(); ++s) {
      // With REV, ZRANGE takes the upper bound first, so the two ends change places.
      std::vector<std::string> args{"ZRANGE", byScore ? keys_.ScoreIndex(n, s) : keys_.KeyIndex(n, s), last ? to : from,
                                    last ? from : to, byScore ? "BYSCORE" : "BYLEX"};
      if (last) args.push_back("REV");
      // Every shard gets the full limit, because all the wanted ids may sit in one of them. With a
      // limit of 10 and 16 shards, up to 160 candidates come back and are cut down after the
      // merge.
      if (q.limit != DatabaseQuery::Limit::None) args.insert(args.end(), {"LIMIT", "0", std::to_string(q.limitCount)});
      if (byScore) args.push_back("WITHSCORES");
      ranges.push_back({keys_.ShardSlot(s), std::move(args)});
    }
    auto replies = RunAll(ranges, true);
    if (!replies) return replies.error();
    std::vector<Found> found;
    for (const auto& reply : *replies) {
      // With scores the reply alternates id and score, so four elements make two ids.
      const size_t step = byScore ? 2 : 1;
      for (size_t i = 0; i + step <= reply.elements.size(); i += step)
        found.push_back(
            {reply.elements[i].text, byScore ? std::strtod(reply.elements[i + 1].text.c_str(), nullptr) : 0});
    }
    // Matches the order of a Redis sorted set: by score, and by id bytes where scores are equal.
    // Ties thus fall the same way here as within a shard, and the cut below keeps the right ids.
    auto before = [](const Found& a, const Found& b) { return a.score != b.score ? a.score < b.score : a.id < b.id; };
    std::sort(found.begin(), found.end(), before);
    if (q.limit == DatabaseQuery::Limit::First && found.size() > q.limitCount) found.resize(q.limitCount);
    // The list is ascending even for Last, as the sort has undone the REV order, so the wanted ids
    // are at the end.
    if (last && found.size() > q.limitCount) found.erase(found.begin(), found.end() - static_cast<long>(q.limitCount));
    return found;
  }

  Result<std::vector<std::pair<DatabaseChild, std::vector<std::optional<std::string>>>>> RangeFetch(
      const TreeNode& n, const DatabaseQuery& q, const std::vector<TreeNode>& also) {
    using Rows = std::vector<std::pair<DatabaseChild, std::vector<std::optional<std::string>>>>;
    const bool last = q.limit == DatabaseQuery::Limit::Last;
    const bool byScore = q.order == DatabaseQuery::Order::ByChild;
    std::string from, to;
    if (byScore) {
      auto bounds = RemoteTreeLayout::RateBoundsOf(q);
      if (!bounds) return Rows{};
      from = std::to_string(bounds->low);
      to = std::to_string(bounds->high);
    } else {
      from = q.startKey ? "[" + *q.startKey : "-";
      to = q.endKey ? "[" + *q.endKey : "+";
    }
    // The arguments follow the script's layout: one index key, the order and bounds, the
    // direction, the limit with -1 for none, the largest length, then a head and a tail for each
    // value. The script puts each found id between the two to form the key.
    std::vector<std::string> args{"EVAL_RO",
                                  kRangeFetchScript,
                                  "1",
                                  byScore ? keys_.ScoreIndex(n, 0) : keys_.KeyIndex(n, 0),
                                  byScore ? "BYSCORE" : "BYLEX",
                                  last ? to : from,
                                  last ? from : to,
                                  last ? "REV" : "",
                                  q.limit == DatabaseQuery::Limit::None ? "-1" : std::to_string(q.limitCount),
                                  std::to_string(RemoteTreeLayout::kMaxRecordBytes),
                                  keys_.ValueKeyHead(),
                                  RedisKeyLayout::ValueKeyTail(n)};
    // Each joined collection adds one more pair, and its value follows the child's own in every
    // row.
    for (const auto& other : also) args.insert(args.end(), {keys_.ValueKeyHead(), RedisKeyLayout::ValueKeyTail(other)});
    auto reply = Run(0, args, true);
    if (!reply) return reply.error();
    Rows rows;
    for (auto& found : reply->elements) {
      if (found.elements.empty()) continue;
      // Element 0 of a row is the id, so the values start at 1.
      auto row = RowOf(found.elements[0].text, n, also, found.elements, 1);
      if (row) rows.push_back(std::move(*row));
    }
    // REV delivered the highest first; callers get ascending order, just as from Range.
    if (last) std::reverse(rows.begin(), rows.end());
    return rows;
  }

  // Keys go before the length limit, as EVAL takes the declared number of keys first and treats
  // the rest as arguments. All keys must lie in one slot.
  static std::vector<std::string> CappedGet(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"EVAL_RO", kCappedGetScript, std::to_string(keys.size())};
    args.insert(args.end(), keys.begin(), keys.end());
    args.push_back(std::to_string(RemoteTreeLayout::kMaxRecordBytes));
    return args;
  }

  Error TooLarge(const std::string& key, long long bytes) const {
    return Error{key + ": the value is " + std::to_string(bytes) + " bytes, larger than the " +
                 std::to_string(RemoteTreeLayout::kMaxRecordBytes) + " a record may be; not fetched"};
  }

  // A child from its fetched values (from `first` on: its own, then one per joined collection);
  // none when the child's own record is gone (removed between the two reads) or too large.
  std::optional<std::pair<DatabaseChild, std::vector<std::optional<std::string>>>> RowOf(
      std::string id, const TreeNode& n, const std::vector<TreeNode>& also, std::vector<RedisReply>& values,
      size_t first) const {
    // A reply of any other shape drops the row, which also keeps the indexing below in bounds.
    // Absent values do not shorten the reply: a missed GET is false in Lua and comes back as a nil
    // element in its place.
    if (values.size() != first + 1 + also.size()) return std::nullopt;
    std::vector<std::optional<std::string>> joined;
    for (size_t k = 0; k <= also.size(); ++k) {
      RedisReply& value = values[first + k];
      if (value.type == RedisReply::Type::Integer) {
        // Value 0 belongs to the queried node and value k to the joined node k - 1. The copy gets
        // the row's id so that the warning names the actual key.
        TreeNode named = k == 0 ? n : also[k - 1];
        named.id = id;
        engine::Log::Warning("online store: skipping " + TooLarge(keys_.ValueKey(named), value.integer).message);
      }
      bool text = value.type == RedisReply::Type::String;
      if (k == 0 && !text) return std::nullopt;
      // A joined record that is absent or too large leaves an empty place instead of dropping the
      // child, so joined has exactly one entry per collection in also.
      if (k > 0) joined.push_back(text ? std::optional<std::string>(std::move(value.text)) : std::nullopt);
    }
    return std::pair{DatabaseChild{std::move(id), std::move(values[first].text)}, std::move(joined)};
  }

  // Clears the watch when a transaction stops before its EXEC; left in place, it could make the
  // next EXEC on this connection fail for an unrelated key. EXEC clears watches itself, so the
  // paths after it do not come here. The given error is passed through for use in a return.
  Error Unwatch(RedisConnection& c, Error e) {
    c.Command({"UNWATCH"});
    return e;
  }

  Result<std::optional<std::string>> ReadCollection(const TreeNode& n) {
    // Some collections may not be read whole; this check comes before any request is sent.
    if (auto s = RemoteTreeLayout::CheckCollectionRead(n); !s) return s.error();
    auto children = Query(n, DatabaseQuery::OrderByKey());
    if (!children) return children.error();
    return RemoteTreeLayout::CollectionJson(*children);
  }

  RedisRouter& r_;
  const RedisKeyLayout& keys_;
  const RedisOptions& options_;
};

}  // namespace

// Checks the settings before anything is built. Cluster seeds, when present, take precedence, and
// host and port are then not looked at.
Result<std::unique_ptr<RedisRealtimeDatabase>> RedisRealtimeDatabase::Open(const RedisOptions& options) {
  if (options.cluster.empty()) {
    if (options.host.empty()) return Error{"no redis host is set (online.redis.host or DOODLE_REDIS_HOST)"};
    if (options.port <= 0 || options.port > 65535)
      return Error{"redis port " + std::to_string(options.port) + " is out of range"};
  } else {
    for (const auto& seed : options.cluster)
      if (auto address = RedisNodeAddress::Parse(seed); !address)
        return Error{"redis cluster node " + address.message()};
    if (options.database != 0)
      return Error{"a redis cluster has database 0 only, not " + std::to_string(options.database)};
  }
  // Braces in the prefix would come before those round the id and change the part of the key that
  // Redis hashes. The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative
  // and being refused as control characters.
  for (char c : options.keyPrefix)
    if (c == ' ' || c == '#' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20)
      return Error{"the redis key prefix \"" + options.keyPrefix +
                   "\" may not hold spaces, '#', braces or control characters"};
  return std::unique_ptr<RedisRealtimeDatabase>(new RedisRealtimeDatabase(options));
}

RedisRealtimeDatabase::RedisRealtimeDatabase(const RedisOptions& options)
    : options_(options),
      layout_(options.keyPrefix, options.cluster.empty() ? 1 : RedisKeyLayout::kClusterShards),
      router_(options) {
  // Started in the body, once the layout and the router that its tasks use are built.
  worker_ = std::thread([this] { WorkerLoop(); });
}

// Waits for the worker, which finishes the tasks still queued before it returns. This must not run
// on the worker itself, for instance from a callback, since a thread cannot join itself.
RedisRealtimeDatabase::~RedisRealtimeDatabase() {
  {
    // Setting the flag under the lock keeps it from falling between the worker's check and its
    // wait, where the notification would be lost.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

// Queues a task from any thread. Whether the worker sleeps is read under the same lock as the
// push, so the worker either finds the task when it checks the queue or is seen sleeping and gets
// woken.
void RedisRealtimeDatabase::Submit(Task task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    queued_.fetch_add(1, std::memory_order_release);
    wake = sleeping_;
  }
  // A worker still spinning sees the count; only a sleeping one needs the system call.
  if (wake) wake_.notify_one();
}

// Fails whatever is queued at this moment; tasks submitted later are left alone. The queue is
// swapped out first so that the callbacks run without the lock, and a callback that submits a new
// request does not deadlock.
void RedisRealtimeDatabase::FailQueued(const Error& why) {
  std::deque<Task> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(queue_);
    queued_.store(0);
  }
  for (auto& task : pending) task.fail(why);
}

namespace {

// Tells the processor that this is a spin loop, which eases the load on a sibling thread; on other
// platforms it does nothing.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

// Runs tasks one at a time in the order they were queued. Only this thread passes the router to
// them, so they need no lock of their own, but a slow task holds up all those behind it.
void RedisRealtimeDatabase::WorkerLoop() {
  MarkWorkerThread();
  while (true) {
    Task task;
    // A caller waiting on each answer sends its next request within microseconds: spinning on the
    // count for a moment saves both sides a sleep and a wake-up.
    auto spinUntil = Clock::now() + std::chrono::microseconds(50);
    // Acquire pairs with the release in Submit. The count is only a hint to stop spinning; the
    // queue itself is checked under the lock below.
    while (queued_.load(std::memory_order_acquire) == 0 && Clock::now() < spinUntil)
      for (int i = 0; i < 32; ++i) CpuRelax();
    {
      std::unique_lock lock(mutex_);
      // Set under the lock before waiting, so Submit knows that a notification is needed. If the
      // queue already holds a task, the wait returns at once.
      sleeping_ = true;
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      sleeping_ = false;
      // Waking with an empty queue can only mean stopping. While tasks remain, the loop goes on
      // even after stopping_ is set, so none is dropped without its callback.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1);
    }
    // Runs outside the lock, so callers can go on queueing while this one waits for the server.
    task.run(router_);
    // On one server every queued request would wait out the same dead connection; on a cluster
    // the other nodes still answer theirs.
    if (router_.TakeLostConnection() && !router_.Clustered()) FailQueued(Error{router_.Name() + ": connection lost"});
  }
}

// The pattern of all public calls here: run and fail share one callback, and a task is either
// taken off the queue and run or failed while still in it, so the callback is called once. It runs
// on the worker thread. Arguments are captured by value because the task outlives this call.
void RedisRealtimeDatabase::Get(const DatabasePath& path, ValueCallback done) {
  auto shared = std::make_shared<ValueCallback>(std::move(done));
  Submit({[this, path, shared](RedisRouter& r) {
            auto node = RemoteTreeLayout::Classify(path);
            Result<std::optional<std::string>> result =
                node ? Tree(r, layout_, options_).Read(*node) : Result<std::optional<std::string>>(node.error());
            Complete("read", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("read", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Set(const DatabasePath& path, std::string json, DoneCallback done) {
  auto shared = std::make_shared<DoneCallback>(std::move(done));
  Submit({[this, path, json = std::move(json), shared](RedisRouter& r) {
            auto node = RemoteTreeLayout::Classify(path);
            Status result = node ? Tree(r, layout_, options_).Write(*node, json) : Status(node.error());
            Complete("write", [&] { (*shared)(result); });
          },
          [shared](const Error& e) { Complete("write", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Remove(const DatabasePath& path, DoneCallback done) {
  auto shared = std::make_shared<DoneCallback>(std::move(done));
  Submit({[this, path, shared](RedisRouter& r) {
            auto node = RemoteTreeLayout::Classify(path);
            // Removal is a write without a value, so it passes the same checks and updates the
            // same indexes as Set.
            Status result = node ? Tree(r, layout_, options_).Write(*node, std::nullopt) : Status(node.error());
            Complete("remove", [&] { (*shared)(result); });
          },
          [shared](const Error& e) { Complete("remove", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::SetMany(std::vector<std::pair<DatabasePath, std::string>> values, DoneCallback done) {
  auto shared = std::make_shared<DoneCallback>(std::move(done));
  Submit({[this, values = std::move(values), shared](RedisRouter& r) {
            Status result = Tree(r, layout_, options_).SetMany(values);
            Complete("bulk write", [&] { (*shared)(result); });
          },
          [shared](const Error& e) { Complete("bulk write", [&] { (*shared)(e); }); }});
}

// The collection is classified together with the query, so a query that does not suit the
// collection fails before anything is sent.
void RedisRealtimeDatabase::Query(const DatabasePath& collection, const DatabaseQuery& query, ChildrenCallback done) {
  auto shared = std::make_shared<ChildrenCallback>(std::move(done));
  Submit({[this, collection, query, shared](RedisRouter& r) {
            auto node = RemoteTreeLayout::ClassifyQuery(collection, query);
            Result<std::vector<DatabaseChild>> result = node ? Tree(r, layout_, options_).Query(*node, query)
                                                             : Result<std::vector<DatabaseChild>>(node.error());
            Complete("query", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("query", [&] { (*shared)(e); }); }});
}

// Fetches each child together with the record of the same id in a second collection. Children
// without such a record are still returned, with an empty second part.
void RedisRealtimeDatabase::QueryJoined(const DatabasePath& collection, const DatabaseQuery& query,
                                        const DatabasePath& joined, JoinedCallback done) {
  auto shared = std::make_shared<JoinedCallback>(std::move(done));
  Submit({[this, collection, query, joined, shared](RedisRouter& r) {
            auto result = [&]() -> Result<std::vector<JoinedChild>> {
              auto node = RemoteTreeLayout::ClassifyQuery(collection, query);
              if (!node) return node.error();
              auto other = RemoteTreeLayout::Classify(joined);
              if (!other) return other.error();
              // The joined side must be a plain record collection, where the child's id alone
              // names the record; counters would need a member and boards a board name as well.
              if (other->kind != TreeNode::Kind::Collection || other->isCounterCollection || other->IsBoard() ||
                  other->collection == RemoteTreeLayout::kLeaderboards)
                return Error{"a query joins a record collection, not " + joined.ToString()};
              auto rows = Tree(r, layout_, options_).QueryFetching(*node, query, {*other});
              if (!rows) return rows.error();
              std::vector<JoinedChild> children;
              children.reserve(rows->size());
              // Exactly one collection was joined, so each row's list holds one entry and front is
              // valid.
              for (auto& [child, extra] : *rows) children.push_back({std::move(child), std::move(extra.front())});
              return children;
            }();
            Complete("query", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("query", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Count(const DatabasePath& collection, const DatabaseQuery& query, CountCallback done) {
  auto shared = std::make_shared<CountCallback>(std::move(done));
  Submit({[this, collection, query, shared](RedisRouter& r) {
            auto node = RemoteTreeLayout::ClassifyQuery(collection, query);
            Result<int64_t> result =
                node ? Tree(r, layout_, options_).Count(*node, query) : Result<int64_t>(node.error());
            Complete("count", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("count", [&] { (*shared)(e); }); }});
}

// The update callback runs on the worker thread, perhaps more than once, so it should have no
// lasting side effects. It must not wait for another request to this object, as the thread that
// would serve it is the one waiting.
void RedisRealtimeDatabase::RunTransaction(const DatabasePath& path, TransactionUpdate update,
                                           TransactionCallback done) {
  auto shared = std::make_shared<TransactionCallback>(std::move(done));
  Submit({[this, path, update = std::move(update), shared](RedisRouter& r) {
            auto node = RemoteTreeLayout::ClassifyTransaction(path);
            Result<TransactionOutcome> result =
                node ? Tree(r, layout_, options_).Transaction(*node, update) : Result<TransactionOutcome>(node.error());
            Complete("transaction", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("transaction", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Increment(const DatabasePath& path, int64_t delta, int64_t writesAtLeast,
                                      std::vector<ConditionalWrite> writes, CountCallback done) {
  IncrementOnce(path, "", delta, writesAtLeast, std::move(writes), std::move(done));
}

// Counts a request at most once for as long as its stored answer lives; a repeat gets the first
// count back. Increment takes this same path.
void RedisRealtimeDatabase::IncrementOnce(const DatabasePath& path, const std::string& requestId, int64_t delta,
                                          int64_t writesAtLeast, std::vector<ConditionalWrite> writes,
                                          CountCallback done) {
  auto shared = std::make_shared<CountCallback>(std::move(done));
  Submit({[this, path, requestId, delta, writesAtLeast, writes = std::move(writes), shared](RedisRouter& r) {
            auto result = [&]() -> Result<int64_t> {
              // The id becomes part of a key name, so its characters are checked first. The
              // message quotes at most 64 characters of a refused id, however long it was.
              if (!requestId.empty() && !DatabasePath::IsValidSegment(requestId))
                return Error{"request id \"" + requestId.substr(0, 64) + "\" is not 1–64 letters, digits, '-' or '_'"};
              auto node = RemoteTreeLayout::ClassifyCounter(path);
              if (!node) return node.error();
              auto nodes = RemoteTreeLayout::ClassifyWrites(writes);
              if (!nodes) return nodes.error();
              std::vector<std::pair<TreeNode, std::optional<std::string>>> targets;
              // Nodes and writes are paired by position. The JSON is copied, since the captured
              // writes are constant inside the task.
              for (size_t i = 0; i < writes.size(); ++i) targets.emplace_back(std::move((*nodes)[i]), writes[i].json);
              return Tree(r, layout_, options_).Increment(*node, delta, writesAtLeast, targets, requestId);
            }();
            Complete("increment", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("increment", [&] { (*shared)(e); }); }});
}

}  // namespace doodle::store::redis
