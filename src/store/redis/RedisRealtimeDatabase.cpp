#include "store/redis/RedisRealtimeDatabase.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/Log.h"
#include "platform/Json.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::store::redis {

namespace {

using Kind = TreeNode::Kind;
using Clock = std::chrono::steady_clock;

// ARGV: counter key ('' for none), delta, threshold, then groups of seven:
// op ('set' | 'del'), value key, key index ('' for none), score index ('' for none), id, value, score.
// With a counter, the writes apply only once its new value reaches the threshold.
constexpr const char* kWriteScript = R"lua(
local n = 0
if ARGV[1] ~= '' then
  n = redis.call('INCRBY', ARGV[1], ARGV[2])
  if n < tonumber(ARGV[3]) then return n end
end
for i = 4, #ARGV - 6, 7 do
  local vk, ki, si, id = ARGV[i + 1], ARGV[i + 2], ARGV[i + 3], ARGV[i + 4]
  if ARGV[i] == 'set' then
    redis.call('SET', vk, ARGV[i + 5])
    if ki ~= '' then redis.call('ZADD', ki, 0, id) end
    if si ~= '' then redis.call('ZADD', si, ARGV[i + 6], id) end
  else
    redis.call('DEL', vk)
    if ki ~= '' then redis.call('ZREM', ki, id) end
    if si ~= '' then redis.call('ZREM', si, id) end
  end
end
return n
)lua";

// The write script run once per request id: ARGV as above, then the request's key last (one more
// argument leaves the groups of seven as they are). The value given is kept under that key for a
// week, and a request that comes again gets it back without counting twice.
constexpr const char* kOnceScript = R"lua(
local request = ARGV[#ARGV]
local seen = redis.call('GET', request)
if seen then return tonumber(seen) end
local n = redis.call('INCRBY', ARGV[1], ARGV[2])
redis.call('SET', request, n, 'EX', 604800)
if n < tonumber(ARGV[3]) then return n end
for i = 4, #ARGV - 7, 7 do
  local vk, ki, si, id = ARGV[i + 1], ARGV[i + 2], ARGV[i + 3], ARGV[i + 4]
  if ARGV[i] == 'set' then
    redis.call('SET', vk, ARGV[i + 5])
    if ki ~= '' then redis.call('ZADD', ki, 0, id) end
    if si ~= '' then redis.call('ZADD', si, ARGV[i + 6], id) end
  else
    redis.call('DEL', vk)
    if ki ~= '' then redis.call('ZREM', ki, id) end
    if si ~= '' then redis.call('ZREM', si, id) end
  end
end
return n
)lua";

// ARGV: the largest length to fetch, then value keys. Each answer is the value, nil when absent, or
// the value's length when it is larger than that: a huge value is refused without being sent.
constexpr const char* kCappedGetScript = R"lua(
local cap = tonumber(ARGV[1])
local out = {}
for i = 2, #ARGV do
  local n = redis.call('STRLEN', ARGV[i])
  if n > cap then out[i - 1] = n else out[i - 1] = redis.call('GET', ARGV[i]) end
end
return out
)lua";

constexpr size_t kMaxTransactionAttempts = 100;
constexpr size_t kBulkChunk = 1000;

class Tree {
 public:
  Tree(RedisConnection& c, const std::string& prefix) : c_(c), prefix_(prefix) {}

  // A board's keys carry its id: "leaderboards:{board}:{player}", "leaderboards:{board}#by-score".
  std::string Scope(const TreeNode& n) const { return prefix_ + n.collection + (n.IsBoard() ? ":" + n.board : ""); }
  std::string ValueKey(const TreeNode& n) const {
    std::string key = Scope(n) + ":" + n.id;
    if (n.isCounterCollection) key += ":" + n.member;
    return key;
  }
  std::string KeyIndex(const TreeNode& n) const { return n.isCounterCollection ? std::string() : Scope(n) + "#keys"; }
  std::string ScoreIndex(const TreeNode& n) const {
    if (n.IsBoard()) return Scope(n) + "#by-score";
    return n.ordersByRate ? prefix_ + std::string(RemoteTreeLayout::kRates) + "#by-rate" : std::string();
  }

  Result<RedisReply> Run(const std::vector<std::string>& args) {
    auto reply = c_.Command(args);
    if (!reply) return reply;
    if (reply->type == RedisReply::Type::Error) return Error{c_.Name() + ": " + args[0] + ": " + reply->text};
    return reply;
  }

  // The seven script arguments that write (or, with nullopt, remove) one node.
  Result<std::vector<std::string>> PlanWrite(const TreeNode& n, std::optional<std::string_view> json) {
    if (json && RemoteTreeLayout::IsNullJson(*json)) json.reset();
    switch (n.kind) {
      case Kind::Collection:
        return Error{(json ? "write" : "remove") + std::string(" the children of \"") + n.collection + "\" one by one"};
      case Kind::RecordMember:
        return Error{"writes below a record (" + n.collection + "/" + n.id + "/" + n.member + ") are not supported"};
      case Kind::Record: {
        if (!json) return Op("del", n, "", "");
        auto rate = RemoteTreeLayout::CheckRecord(n, *json);
        if (!rate) return rate.error();
        return Op("set", n, std::string(*json), *rate ? std::to_string(**rate) : "");
      }
      case Kind::Counter:
      case Kind::CounterOwner: {
        if (!json) return Op("del", n, "", "");
        Result<std::optional<int64_t>> value = std::optional<int64_t>{};
        if (n.kind == Kind::Counter) {
          auto parsed = RemoteTreeLayout::ParseCounter(*json);
          if (!parsed) return parsed.error();
          value = std::optional<int64_t>{*parsed};
        } else {
          value = RemoteTreeLayout::ParseCounterOwner(n, *json);
          if (!value) return value.error();
        }
        if (!*value) return Op("del", n, "", "");
        return Op("set", n, std::to_string(**value), "");
      }
    }
    return Error{"unknown node"};
  }

  static std::vector<std::string> ScriptCall(std::string counterKey, int64_t delta, int64_t threshold) {
    return {"EVAL", kWriteScript, "0", std::move(counterKey), std::to_string(delta), std::to_string(threshold)};
  }

  Status Write(const TreeNode& n, std::optional<std::string_view> json) {
    auto op = PlanWrite(n, json);
    if (!op) return op.error();
    auto call = ScriptCall("", 0, 0);
    call.insert(call.end(), op->begin(), op->end());
    auto reply = Run(call);
    if (!reply) return reply.error();
    return {};
  }

  Result<std::optional<std::string>> Read(const TreeNode& n) {
    if (n.kind == Kind::Collection) return ReadCollection(n);
    auto values = CappedGet({ValueKey(n)});
    if (!values) return values.error();
    RedisReply* reply = &values->elements.front();
    if (reply->type == RedisReply::Type::Nil) return std::optional<std::string>{};
    if (reply->type == RedisReply::Type::Integer) return TooLarge(ValueKey(n), reply->integer);
    if (reply->type != RedisReply::Type::String) return Error{c_.Name() + ": GET gave no text"};
    switch (n.kind) {
      case Kind::Record: return std::optional<std::string>{std::move(reply->text)};
      case Kind::RecordMember: return RemoteTreeLayout::MemberOf(reply->text, n.member);
      case Kind::Counter:
      case Kind::CounterOwner: {
        auto value = RemoteTreeLayout::ParseCounter(reply->text);
        if (!value) return Error{ValueKey(n) + ": " + value.message()};
        if (n.kind == Kind::Counter) return std::optional<std::string>{std::to_string(*value)};
        return std::optional<std::string>{RemoteTreeLayout::CounterOwnerJson(n.member, *value)};
      }
      default: return Error{"unknown node"};
    }
  }

  Result<std::vector<DatabaseChild>> Query(const TreeNode& n, const DatabaseQuery& q) {
    bool last = q.limit == DatabaseQuery::Limit::Last;
    if (q.limit != DatabaseQuery::Limit::None && q.limitCount == 0) return std::vector<DatabaseChild>{};
    std::vector<std::string> args{"ZRANGE"};
    if (q.order == DatabaseQuery::Order::ByChild) {
      auto bounds = RemoteTreeLayout::RateBoundsOf(q);
      if (!bounds) return std::vector<DatabaseChild>{};
      std::string low = std::to_string(bounds->low), high = std::to_string(bounds->high);
      args.push_back(ScoreIndex(n));
      args.push_back(last ? high : low);
      args.push_back(last ? low : high);
      args.push_back("BYSCORE");
    } else {
      std::string low = q.startKey ? "[" + *q.startKey : "-";
      std::string high = q.endKey ? "[" + *q.endKey : "+";
      args.push_back(KeyIndex(n));
      args.push_back(last ? high : low);
      args.push_back(last ? low : high);
      args.push_back("BYLEX");
    }
    if (last) args.push_back("REV");
    if (q.limit != DatabaseQuery::Limit::None) {
      args.insert(args.end(), {"LIMIT", "0", std::to_string(q.limitCount)});
    }
    auto ids = Run(args);
    if (!ids) return ids.error();
    std::vector<DatabaseChild> children;
    if (ids->elements.empty()) return children;
    std::vector<std::string> keys;
    TreeNode child = n;
    for (const auto& id : ids->elements) {
      child.id = id.text;
      keys.push_back(ValueKey(child));
    }
    auto values = CappedGet(keys);
    if (!values) return values.error();
    for (size_t i = 0; i < ids->elements.size() && i < values->elements.size(); ++i) {
      if (values->elements[i].type == RedisReply::Type::Integer) {
        engine::Log::Warning("online store: skipping " + TooLarge(keys[i], values->elements[i].integer).message);
        continue;
      }
      // A record removed between the two reads is simply not there any more.
      if (values->elements[i].type != RedisReply::Type::String) continue;
      children.push_back({ids->elements[i].text, std::move(values->elements[i].text)});
    }
    if (last) std::reverse(children.begin(), children.end());
    return children;
  }

  Result<int64_t> Count(const TreeNode& n, const DatabaseQuery& q) {
    Result<RedisReply> reply = Error{""};
    if (q.order == DatabaseQuery::Order::ByChild) {
      auto bounds = RemoteTreeLayout::RateBoundsOf(q);
      if (!bounds) return int64_t{0};
      reply = Run({"ZCOUNT", ScoreIndex(n), std::to_string(bounds->low), std::to_string(bounds->high)});
    } else {
      reply = Run({"ZLEXCOUNT", KeyIndex(n), q.startKey ? "[" + *q.startKey : "-", q.endKey ? "[" + *q.endKey : "+"});
    }
    if (!reply) return reply.error();
    return static_cast<int64_t>(reply->integer);
  }

  Result<int64_t> Increment(const TreeNode& counter, int64_t delta, int64_t atLeast,
                            const std::vector<std::pair<TreeNode, std::optional<std::string>>>& writes,
                            const std::string& requestId = {}) {
    auto call = ScriptCall(ValueKey(counter), delta, atLeast);
    if (!requestId.empty()) call[1] = kOnceScript;
    for (const auto& [node, json] : writes) {
      auto op = PlanWrite(node, json ? std::optional<std::string_view>(*json) : std::nullopt);
      if (!op) return op.error();
      call.insert(call.end(), op->begin(), op->end());
    }
    if (!requestId.empty()) call.push_back(prefix_ + "requests:" + requestId);
    auto reply = Run(call);
    if (!reply) return reply.error();
    if (reply->type != RedisReply::Type::Integer) return Error{c_.Name() + ": the increment gave no integer"};
    return static_cast<int64_t>(reply->integer);
  }

  Result<TransactionOutcome> Transaction(const TreeNode& n, const TransactionUpdate& update) {
    for (size_t attempt = 0; attempt < kMaxTransactionAttempts; ++attempt) {
      if (auto w = Run({"WATCH", ValueKey(n)}); !w) return w.error();
      auto current = Read(n);
      if (!current) return Unwatch(current.error());
      std::optional<std::string> next;
      try {
        next = update(*current);
      } catch (const std::exception& e) {
        return Unwatch(Error{std::string("transaction update threw: ") + e.what()});
      }
      if (!next) {
        if (auto u = Run({"UNWATCH"}); !u) return u.error();
        return TransactionOutcome{false, *current};
      }
      auto op = PlanWrite(n, *next);
      if (!op) return Unwatch(op.error());
      auto call = ScriptCall("", 0, 0);
      call.insert(call.end(), op->begin(), op->end());
      auto replies = c_.Pipeline({{"MULTI"}, call, {"EXEC"}});
      if (!replies) return replies.error();
      const RedisReply& exec = replies->back();
      if (exec.type == RedisReply::Type::Nil) continue;  // another writer changed the value first
      if (exec.type == RedisReply::Type::Error) return Error{c_.Name() + ": EXEC: " + exec.text};
      for (const auto& r : exec.elements)
        if (r.type == RedisReply::Type::Error) return Error{c_.Name() + ": " + r.text};
      if (RemoteTreeLayout::IsNullJson(*next)) return TransactionOutcome{true, std::nullopt};
      return TransactionOutcome{true, std::move(next)};
    }
    return Error{"the transaction on " + n.collection + "/" + n.id + " kept conflicting with other writers"};
  }

  Status SetMany(const std::vector<std::pair<DatabasePath, std::string>>& values) {
    std::vector<std::vector<std::string>> pipeline;
    auto flush = [&]() -> Status {
      if (pipeline.empty()) return {};
      auto replies = c_.Pipeline(pipeline);
      pipeline.clear();
      if (!replies) return replies.error();
      for (const auto& r : *replies)
        if (r.type == RedisReply::Type::Error) return Error{c_.Name() + ": " + r.text};
      return {};
    };
    std::vector<std::string> call = ScriptCall("", 0, 0);
    for (const auto& [path, json] : values) {
      auto node = RemoteTreeLayout::Classify(path);
      if (!node) return Error{path.ToString() + ": " + node.message()};
      auto op = PlanWrite(*node, json);
      if (!op) return Error{path.ToString() + ": " + op.message()};
      call.insert(call.end(), op->begin(), op->end());
      if (call.size() >= 6 + 7 * 100) {
        pipeline.push_back(std::move(call));
        call = ScriptCall("", 0, 0);
      }
      if (pipeline.size() * 100 >= kBulkChunk)
        if (auto s = flush(); !s) return s;
    }
    if (call.size() > 6) pipeline.push_back(std::move(call));
    return flush();
  }

 private:
  // The values of the keys, each refused by length first when it is larger than a record may be.
  Result<RedisReply> CappedGet(const std::vector<std::string>& keys) {
    std::vector<std::string> call{"EVAL", kCappedGetScript, "0", std::to_string(RemoteTreeLayout::kMaxRecordBytes)};
    call.insert(call.end(), keys.begin(), keys.end());
    auto reply = Run(call);
    if (!reply) return reply;
    if (reply->type != RedisReply::Type::Array || reply->elements.size() != keys.size())
      return Error{c_.Name() + ": the read gave " + std::to_string(reply->elements.size()) + " values for " +
                   std::to_string(keys.size()) + " keys"};
    return reply;
  }

  static Error TooLarge(const std::string& key, long long bytes) {
    return Error{key + ": the value is " + std::to_string(bytes) + " bytes, larger than the " +
                 std::to_string(RemoteTreeLayout::kMaxRecordBytes) + " a record may be; not fetched"};
  }

  std::vector<std::string> Op(const char* op, const TreeNode& n, std::string value, std::string score) {
    return {op, ValueKey(n), KeyIndex(n), ScoreIndex(n), n.id, std::move(value), std::move(score)};
  }

  Error Unwatch(Error e) {
    Run({"UNWATCH"});
    return e;
  }

  Result<std::optional<std::string>> ReadCollection(const TreeNode& n) {
    if (auto s = RemoteTreeLayout::CheckCollectionRead(n); !s) return s.error();
    auto children = Query(n, DatabaseQuery::OrderByKey());
    if (!children) return children.error();
    return RemoteTreeLayout::CollectionJson(*children);
  }

  RedisConnection& c_;
  const std::string& prefix_;
};

}  // namespace

Result<std::unique_ptr<RedisRealtimeDatabase>> RedisRealtimeDatabase::Open(const RedisOptions& options) {
  if (options.host.empty()) return Error{"no redis host is set (online.redis.host or DOODLE_REDIS_HOST)"};
  if (options.port <= 0 || options.port > 65535)
    return Error{"redis port " + std::to_string(options.port) + " is out of range"};
  for (char c : options.keyPrefix)
    if (c == ' ' || c == '#' || static_cast<unsigned char>(c) < 0x20)
      return Error{"the redis key prefix \"" + options.keyPrefix + "\" may not hold spaces, '#' or control characters"};
  return std::unique_ptr<RedisRealtimeDatabase>(new RedisRealtimeDatabase(options));
}

RedisRealtimeDatabase::RedisRealtimeDatabase(const RedisOptions& options) : options_(options), connection_(options) {
  worker_ = std::thread([this] { WorkerLoop(); });
}

RedisRealtimeDatabase::~RedisRealtimeDatabase() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void RedisRealtimeDatabase::Submit(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    queued_.fetch_add(1);
  }
  wake_.notify_one();
}

bool RedisRealtimeDatabase::EnsureConnected(Error& why) {
  if (connection_.Connected()) return true;
  auto now = Clock::now();
  if (now < nextAttempt_) {
    why = Error{connection_.Name() + " is unreachable: " + lastConnectError_};
    return false;
  }
  if (auto s = connection_.Connect(); !s) {
    backoff_ = std::min(std::max(backoff_ * 2, std::chrono::milliseconds(100)),
                        std::chrono::milliseconds(std::max(options_.maxBackoffMs, 100)));
    nextAttempt_ = now + backoff_;
    lastConnectError_ = s.message();
    engine::Log::Warning("online store: " + s.message() + "; retrying in " + std::to_string(backoff_.count()) + " ms");
    why = s.error();
    return false;
  }
  if (backoff_.count() > 0) engine::Log::Message("online store: reconnected to " + connection_.Name());
  backoff_ = std::chrono::milliseconds(0);
  return true;
}

void RedisRealtimeDatabase::FailQueued(const Error& why) {
  std::deque<Task> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(queue_);
    queued_.store(0);
  }
  for (auto& task : pending) task.fail(why);
}

void RedisRealtimeDatabase::WorkerLoop() {
  MarkWorkerThread();
  while (true) {
    Task task;
    // A short spin before sleeping: a caller waiting on each answer sends its next request at once.
    auto spinUntil = Clock::now() + std::chrono::microseconds(50);
    while (queued_.load() == 0 && Clock::now() < spinUntil) std::this_thread::yield();
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      queued_.fetch_sub(1);
    }
    Error why;
    if (!EnsureConnected(why)) {
      task.fail(why);
      continue;
    }
    task.run(connection_);
    if (connection_.Broken()) {
      Error lost{connection_.Name() + ": connection lost"};
      engine::Log::Warning("online store: " + lost.message + "; failing the queued requests and reconnecting");
      connection_.Disconnect();
      lastConnectError_ = "connection lost";
      backoff_ = std::chrono::milliseconds(100);
      nextAttempt_ = Clock::now() + backoff_;
      FailQueued(lost);
    }
  }
}

void RedisRealtimeDatabase::Get(const DatabasePath& path, ValueCallback done) {
  auto shared = std::make_shared<ValueCallback>(std::move(done));
  Submit({[this, path, shared](RedisConnection& c) {
            auto node = RemoteTreeLayout::Classify(path);
            Result<std::optional<std::string>> result =
                node ? Tree(c, options_.keyPrefix).Read(*node) : Result<std::optional<std::string>>(node.error());
            Complete("read", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("read", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Set(const DatabasePath& path, std::string json, DoneCallback done) {
  auto shared = std::make_shared<DoneCallback>(std::move(done));
  Submit({[this, path, json = std::move(json), shared](RedisConnection& c) {
            auto node = RemoteTreeLayout::Classify(path);
            Status result = node ? Tree(c, options_.keyPrefix).Write(*node, json) : Status(node.error());
            Complete("write", [&] { (*shared)(result); });
          },
          [shared](const Error& e) { Complete("write", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Remove(const DatabasePath& path, DoneCallback done) {
  auto shared = std::make_shared<DoneCallback>(std::move(done));
  Submit({[this, path, shared](RedisConnection& c) {
            auto node = RemoteTreeLayout::Classify(path);
            Status result = node ? Tree(c, options_.keyPrefix).Write(*node, std::nullopt) : Status(node.error());
            Complete("remove", [&] { (*shared)(result); });
          },
          [shared](const Error& e) { Complete("remove", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::SetMany(std::vector<std::pair<DatabasePath, std::string>> values, DoneCallback done) {
  auto shared = std::make_shared<DoneCallback>(std::move(done));
  Submit({[this, values = std::move(values), shared](RedisConnection& c) {
            Status result = Tree(c, options_.keyPrefix).SetMany(values);
            Complete("bulk write", [&] { (*shared)(result); });
          },
          [shared](const Error& e) { Complete("bulk write", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Query(const DatabasePath& collection, const DatabaseQuery& query, ChildrenCallback done) {
  auto shared = std::make_shared<ChildrenCallback>(std::move(done));
  Submit({[this, collection, query, shared](RedisConnection& c) {
            auto node = RemoteTreeLayout::ClassifyQuery(collection, query);
            Result<std::vector<DatabaseChild>> result = node ? Tree(c, options_.keyPrefix).Query(*node, query)
                                                             : Result<std::vector<DatabaseChild>>(node.error());
            Complete("query", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("query", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Count(const DatabasePath& collection, const DatabaseQuery& query, CountCallback done) {
  auto shared = std::make_shared<CountCallback>(std::move(done));
  Submit({[this, collection, query, shared](RedisConnection& c) {
            auto node = RemoteTreeLayout::ClassifyQuery(collection, query);
            Result<int64_t> result =
                node ? Tree(c, options_.keyPrefix).Count(*node, query) : Result<int64_t>(node.error());
            Complete("count", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("count", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::RunTransaction(const DatabasePath& path, TransactionUpdate update,
                                           TransactionCallback done) {
  auto shared = std::make_shared<TransactionCallback>(std::move(done));
  Submit({[this, path, update = std::move(update), shared](RedisConnection& c) {
            auto node = RemoteTreeLayout::ClassifyTransaction(path);
            Result<TransactionOutcome> result = node ? Tree(c, options_.keyPrefix).Transaction(*node, update)
                                                     : Result<TransactionOutcome>(node.error());
            Complete("transaction", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("transaction", [&] { (*shared)(e); }); }});
}

void RedisRealtimeDatabase::Increment(const DatabasePath& path, int64_t delta, int64_t writesAtLeast,
                                      std::vector<ConditionalWrite> writes, CountCallback done) {
  IncrementOnce(path, "", delta, writesAtLeast, std::move(writes), std::move(done));
}

void RedisRealtimeDatabase::IncrementOnce(const DatabasePath& path, const std::string& requestId, int64_t delta,
                                          int64_t writesAtLeast, std::vector<ConditionalWrite> writes,
                                          CountCallback done) {
  auto shared = std::make_shared<CountCallback>(std::move(done));
  Submit({[this, path, requestId, delta, writesAtLeast, writes = std::move(writes), shared](RedisConnection& c) {
            auto result = [&]() -> Result<int64_t> {
              if (!requestId.empty() && !DatabasePath::IsValidSegment(requestId))
                return Error{"request id \"" + requestId.substr(0, 64) + "\" is not 1–64 letters, digits, '-' or '_'"};
              auto node = RemoteTreeLayout::ClassifyCounter(path);
              if (!node) return node.error();
              auto nodes = RemoteTreeLayout::ClassifyWrites(writes);
              if (!nodes) return nodes.error();
              std::vector<std::pair<TreeNode, std::optional<std::string>>> targets;
              for (size_t i = 0; i < writes.size(); ++i) targets.emplace_back(std::move((*nodes)[i]), writes[i].json);
              return Tree(c, options_.keyPrefix).Increment(*node, delta, writesAtLeast, targets, requestId);
            }();
            Complete("increment", [&] { (*shared)(std::move(result)); });
          },
          [shared](const Error& e) { Complete("increment", [&] { (*shared)(e); }); }});
}

}  // namespace doodle::store::redis
