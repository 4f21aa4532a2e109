/*
 * Sends each command to the node that serves its slot and keeps up when slots move. Run and
 * RunThen go through Follow, which gets a node from RouteOf, sends through RunOn and looks for a
 * redirect in the first reply; RunAll groups commands by node and hands only the redirected ones
 * to Run. They share the slot map, which RefreshMap reloads, and the connections and backoff times
 * kept by Connect and Broke. Nothing here locks, so one thread must make all calls.
 */
#include "store/redis/RedisRouter.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "engine/Log.h"
#include "store/redis/RedisSlot.h"

namespace doodle::store::redis {

namespace {

using Clock = std::chrono::steady_clock;

// Enough to follow a slot through a migration and a failover, not to loop on a broken map.
constexpr int kMaxRedirects = 8;
constexpr auto kTryAgainWait = std::chrono::milliseconds(25);
constexpr auto kRefreshInterval = std::chrono::milliseconds(100);
constexpr auto kPeriodicRefresh = std::chrono::seconds(10);

struct Redirect {
  enum class Kind { None, Moved, Ask, TryAgain, NoScript } kind = Kind::None;
  int slot = 0;
  RedisNodeAddress to;
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "MOVED 3999 127.0.0.1:6381", "ASK 3999 127.0.0.1:6381", "TRYAGAIN ...".
Redirect RedirectOf(const RedisReply& reply) {
  // The kind stays None until the whole text has parsed, so a malformed redirect reaches the
  // caller as an ordinary error reply.
  Redirect r;
  if (reply.type != RedisReply::Type::Error) return r;
  std::string_view text = reply.text;
  if (StartsWith(text, "TRYAGAIN")) return (r.kind = Redirect::Kind::TryAgain), r;
  // The node lost a script sent by its digest; the connection sends it whole next time.
  if (StartsWith(text, "NOSCRIPT")) return (r.kind = Redirect::Kind::NoScript), r;
  bool moved = StartsWith(text, "MOVED ");
  if (!moved && !StartsWith(text, "ASK ")) return r;
  text.remove_prefix(moved ? 6 : 4);
  size_t space = text.find(' ');
  if (space == std::string_view::npos) return r;
  auto [end, ec] = std::from_chars(text.data(), text.data() + space, r.slot);
  if (ec != std::errc() || end != text.data() + space || r.slot < 0 || r.slot >= RedisSlot::kSlots) return r;
  auto to = RedisNodeAddress::Parse(text.substr(space + 1));
  if (!to) return r;
  r.to = std::move(*to);
  r.kind = moved ? Redirect::Kind::Moved : Redirect::Kind::Ask;
  return r;
}

}  // namespace

// A cluster starts with an empty map and no connection: the first RouteOf loads the map through
// the seeds. Seeds that do not parse are left out.
RedisRouter::RedisRouter(RedisOptions options) : options_(std::move(options)) {
  if (!Clustered()) {
    map_ = RedisSlotMap::OneServer({options_.host, options_.port});
    mapStale_ = false;
    return;
  }
  for (const auto& seed : options_.cluster)
    if (auto address = RedisNodeAddress::Parse(seed)) seeds_.push_back(std::move(*address));
}

std::string RedisRouter::Name() const {
  if (!Clustered()) return "redis at " + options_.host + ":" + std::to_string(options_.port);
  std::string names;
  for (const auto& seed : seeds_) names += (names.empty() ? "" : ",") + seed.ToString();
  return "redis cluster at " + names;
}

// Gives the node's live connection or opens one, with at most one try per backoff period. The
// pointer stays owned by nodes_, whose entries are never erased.
Result<RedisConnection*> RedisRouter::Connect(const RedisNodeAddress& address, bool replica) {
  Node& node = nodes_[address];
  if (node.connection && node.connection->Connected()) return node.connection.get();
  auto now = Clock::now();
  std::string name = "redis at " + address.ToString();
  if (now < node.nextAttempt) return Error{name + " is unreachable: " + node.lastError};
  if (!node.connection) node.connection = std::make_unique<RedisConnection>(options_, address.host, address.port);
  Status s = node.connection->Connect();
  if (s && replica) {
    // A replica answers reads for its master's slots only after READONLY.
    auto reply = node.connection->Command({"READONLY"});
    if (!reply || reply->type == RedisReply::Type::Error)
      s = Error{name + ": READONLY refused" + (reply ? ": " + reply->text : "")};
  }
  if (!s) {
    // After a refused READONLY the link itself is up; left open, the next call would return it
    // from the check at the top as ready.
    node.connection->Disconnect();
    // Doubles from 100 ms: with maxBackoffMs at 1000 the waits run 100, 200, 400, 800, 1000. After
    // Broke, which already sets 100, the first failure gives 200.
    node.backoff = std::min(std::max(node.backoff * 2, std::chrono::milliseconds(100)),
                            std::chrono::milliseconds(std::max(options_.maxBackoffMs, 100)));
    node.nextAttempt = now + node.backoff;
    node.lastError = s.message();
    engine::Log::Warning("online store: " + s.message() + "; retrying in " + std::to_string(node.backoff.count()) +
                         " ms");
    if (Clustered()) mapStale_ = true;
    return s.error();
  }
  if (node.backoff.count() > 0) engine::Log::Message("online store: reconnected to " + name);
  node.backoff = std::chrono::milliseconds(0);
  node.replica = replica;
  return node.connection.get();
}

// Handles a connection that failed in use: closes it, makes Connect refuse the node for 100 ms,
// and sets lost_ for TakeLostConnection to report.
void RedisRouter::Broke(const RedisNodeAddress& address) {
  Node& node = nodes_[address];
  engine::Log::Warning("online store: redis at " + address.ToString() + ": connection lost; reconnecting");
  if (node.connection) node.connection->Disconnect();
  node.lastError = "connection lost";
  node.backoff = std::chrono::milliseconds(100);
  node.nextAttempt = Clock::now() + node.backoff;
  lost_ = true;
  if (Clustered()) mapStale_ = true;
}

// Clears the flag as it reads it, so several breaks between two calls are reported once.
bool RedisRouter::TakeLostConnection() {
  // Connections lent out through Master() break without passing here.
  for (auto& [address, node] : nodes_)
    if (node.connection && node.connection->Broken()) Broke(address);
  return std::exchange(lost_, false);
}

Status RedisRouter::RefreshMap(bool force) {
  if (!Clustered()) return {};
  auto now = Clock::now();
  // Now and then even when nothing failed: replicas and nodes join without telling anyone.
  if (!map_.Empty() && !mapStale_ && !force && now < nextPeriodicRefresh_) return {};
  // Applies to forced calls too: they get success with the old map, so the caller must look its
  // slot up again. An empty map skips this wait, though Connect still holds back failing nodes.
  if (!map_.Empty() && now < nextRefresh_) return {};
  nextRefresh_ = now + kRefreshInterval;
  std::vector<RedisNodeAddress> candidates = map_.Masters();
  for (const auto& seed : seeds_)
    if (std::find(candidates.begin(), candidates.end(), seed) == candidates.end()) candidates.push_back(seed);
  std::string why = "no seed node is set";
  for (const auto& address : candidates) {
    auto connection = Connect(address, false);
    if (!connection) {
      why = connection.message();
      continue;
    }
    auto reply = (*connection)->Command({"CLUSTER", "SLOTS"});
    if (!reply) {
      Broke(address);
      why = reply.message();
      continue;
    }
    auto map = RedisSlotMap::FromClusterSlots(*reply, address);
    if (!map || map->Empty()) {
      why = map ? "redis at " + address.ToString() + " serves no slots" : map.message();
      continue;
    }
    map_ = std::move(*map);
    mapStale_ = false;
    nextPeriodicRefresh_ = now + kPeriodicRefresh;
    return {};
  }
  return Error{"no node of the " + Name() + " gave its slot map: " + why};
}

Result<RedisRouter::Route> RedisRouter::RouteOf(int slot, bool read) {
  // A failed reload is fatal only with no map at all; an old one is still worth trying, since
  // MOVED corrects it.
  if (auto s = RefreshMap(false); !s && map_.Empty()) return s.error();
  const RedisSlotMap::Range* range = map_.Find(slot);
  if (!range) {
    if (auto s = RefreshMap(true); !s) return s.error();
    range = map_.Find(slot);
    if (!range) return Error{Name() + ": no node serves slot " + std::to_string(slot)};
  }
  if (read && options_.readFromReplicas && !range->replicas.empty()) {
    // Replicas are taken in turn, with one counter for all slots: with two replicas, turns 0, 1, 2
    // pick 0, 1, 0.
    const RedisNodeAddress replica = range->replicas[replicaTurn_++ % range->replicas.size()];
    // A replica that cannot be reached leaves the read to its master.
    if (Connect(replica, true)) return Route{replica, true};
    range = map_.Find(slot);
    if (!range) return Error{Name() + ": no node serves slot " + std::to_string(slot)};
  }
  return Route{range->master, false};
}

Result<std::vector<RedisReply>> RedisRouter::RunOn(const Route& route, const std::vector<std::string>& args,
                                                   bool asking, const std::vector<std::string>* then) {
  auto connection = Connect(route.address, route.replica);
  if (!connection) return connection.error();
  std::vector<std::vector<std::string>> batch;
  // ASKING covers just the next command on the connection, so it goes directly before args. Its
  // reply is dropped below, leaving that of args in front for Follow.
  if (asking) batch.push_back({"ASKING"});
  batch.push_back(args);
  if (then) batch.push_back(*then);
  auto replies = (*connection)->Pipeline(batch);
  if (!replies) {
    Broke(route.address);
    return replies.error();
  }
  if (asking) replies->erase(replies->begin());
  return replies;
}

// Sends until the first reply is no redirect, at most kMaxRedirects times, with `then` going along
// on each attempt. A transport failure is returned at once: the server may have run the command
// before the link dropped, and a resend could apply a write twice.
Result<std::vector<RedisReply>> RedisRouter::Follow(int slot, const std::vector<std::string>& args, bool read,
                                                    const std::vector<std::string>* then) {
  auto route = RouteOf(slot, read);
  if (!route) return route.error();
  bool asking = false;
  for (int attempt = 0; attempt < kMaxRedirects; ++attempt) {
    auto replies = RunOn(*route, args, asking, then);
    if (!replies) return replies;
    asking = false;
    Redirect redirect = RedirectOf(replies->front());
    switch (redirect.kind) {
      case Redirect::Kind::None: return replies;
      case Redirect::Kind::Moved:
        // This one slot is corrected now, and the stale mark lets a later RouteOf reload the rest.
        map_.Move(redirect.slot, redirect.to);
        mapStale_ = true;
        *route = Route{redirect.to, false};
        break;
      case Redirect::Kind::Ask:
        *route = Route{redirect.to, false};
        // The slot still belongs to the old node, so the map is left alone and only this call's
        // route changes.
        asking = true;
        break;
      case Redirect::Kind::TryAgain: std::this_thread::sleep_for(kTryAgainWait); break;
      case Redirect::Kind::NoScript: break;
    }
  }
  return Error{Name() + ": " + args[0] + " on slot " + std::to_string(slot) + " kept being redirected"};
}

Result<RedisReply> RedisRouter::Run(int slot, const std::vector<std::string>& args, bool read) {
  auto replies = Follow(slot, args, read, nullptr);
  if (!replies) return replies.error();
  return std::move(replies->front());
}

// Both commands are sent together, so `then` runs even if args gets an error reply; callers must
// check the first reply before relying on the second.
Result<std::pair<RedisReply, RedisReply>> RedisRouter::RunThen(int slot, const std::vector<std::string>& args,
                                                               const std::vector<std::string>& then) {
  auto replies = Follow(slot, args, false, &then);
  if (!replies) return replies.error();
  if (replies->size() != 2) return Error{Name() + ": " + args[0] + " gave no reply"};
  return std::pair<RedisReply, RedisReply>{std::move((*replies)[0]), std::move((*replies)[1])};
}

// Groups hold indexes into commands: with slots on nodes A, B, A they are A {0, 2} and B {1}, and
// A's two replies land back at 0 and 2.
Result<std::vector<RedisReply>> RedisRouter::RunAll(const std::vector<SlotCommand>& commands, bool read) {
  std::map<RedisNodeAddress, std::vector<size_t>> groups;
  std::map<RedisNodeAddress, bool> replicaNodes;
  for (size_t i = 0; i < commands.size(); ++i) {
    auto route = RouteOf(commands[i].slot, read);
    if (!route) return route.error();
    groups[route->address].push_back(i);
    replicaNodes[route->address] = route->replica;
  }
  std::vector<std::pair<RedisNodeAddress, RedisConnection*>> connections;
  for (const auto& [address, indices] : groups) {
    auto connection = Connect(address, replicaNodes[address]);
    if (!connection) return connection.error();
    connections.emplace_back(address, *connection);
  }
  std::vector<RedisReply> replies(commands.size());
  std::optional<Error> failed;
  std::vector<bool> sent(connections.size(), false);
  for (size_t n = 0; n < connections.size(); ++n) {
    std::vector<std::vector<std::string>> batch;
    for (size_t i : groups[connections[n].first]) batch.push_back(commands[i].args);
    if (auto s = connections[n].second->Send(batch); !s) {
      Broke(connections[n].first);
      failed = s.error();
      continue;
    }
    sent[n] = true;
  }
  // Each pipeline that went out is read even after another node failed: replies left on a
  // connection would be taken for those of its next command.
  for (size_t n = 0; n < connections.size(); ++n) {
    if (!sent[n]) continue;
    const auto& indices = groups[connections[n].first];
    auto got = connections[n].second->Receive(indices.size());
    if (!got) {
      Broke(connections[n].first);
      failed = got.error();
      continue;
    }
    for (size_t k = 0; k < indices.size(); ++k) replies[indices[k]] = std::move((*got)[k]);
  }
  if (failed) return *failed;
  // Slots that moved or are moving: those commands alone go again, following the redirect.
  for (size_t i = 0; i < commands.size(); ++i) {
    if (RedirectOf(replies[i]).kind == Redirect::Kind::None) continue;
    auto again = Run(commands[i].slot, commands[i].args, read);
    if (!again) return again.error();
    replies[i] = std::move(*again);
  }
  return replies;
}

Result<RedisConnection*> RedisRouter::Master(int slot) {
  auto route = RouteOf(slot, false);
  if (!route) return route.error();
  return Connect(route->address, false);
}

Result<RedisReply> RedisRouter::RunReplicated(int slot, const std::vector<std::string>& args, int replicas,
                                              int timeoutMs) {
  auto route = RouteOf(slot, false);
  if (!route) return route.error();
  // While the master is marked as alone WAIT is skipped, since it would block for its whole
  // timeout on each write.
  if (auto it = alone_.find(route->address); it != alone_.end() && Clock::now() < it->second) return Run(slot, args);
  auto replies = RunThen(slot, args, {"WAIT", std::to_string(replicas), std::to_string(timeoutMs)});
  if (!replies) return replies.error();
  if (replies->first.type == RedisReply::Type::Error) return std::move(replies->first);
  if (replies->second.type == RedisReply::Type::Integer && replies->second.integer >= replicas)
    return std::move(replies->first);
  // Short of copies: fine only when the master has no replica to copy to.
  auto master = RouteOf(slot, false);
  // The write may have followed a MOVED, so the route is asked afresh and alone_ marks the master
  // that serves the slot now.
  if (!master) return master.error();
  auto info = Run(slot, {"INFO", "replication"});
  if (info && info->type == RedisReply::Type::String && info->text.find("connected_slaves:0") != std::string::npos) {
    alone_[master->address] = Clock::now() + std::chrono::seconds(1);
    return std::move(replies->first);
  }
  // The write is not undone on the master, so a caller that tries again may apply it twice.
  return Error{Name() + ": the write reached its master but no replica within " + std::to_string(timeoutMs) +
               " ms, so it is not acknowledged"};
}

// For commands sent over Master's connection, which bypass Follow. False means the reply is a
// result or an ordinary error to handle; true asks for a resend. Attempts are not counted here, so
// the caller must bound its own loop.
bool RedisRouter::FollowMoved(const RedisReply& reply) {
  Redirect redirect = RedirectOf(reply);
  switch (redirect.kind) {
    case Redirect::Kind::None: return false;
    case Redirect::Kind::NoScript: return true;
    case Redirect::Kind::Moved:
      map_.Move(redirect.slot, redirect.to);
      mapStale_ = true;
      return true;
    case Redirect::Kind::Ask:
    case Redirect::Kind::TryAgain:
      // A slot in migration: its keys settle on one node shortly.
      std::this_thread::sleep_for(kTryAgainWait);
      return true;
  }
  return false;
}

}  // namespace doodle::store::redis
