#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Result.h"
#include "store/redis/RedisConnection.h"
#include "store/redis/RedisSlotMap.h"

namespace doodle::store::redis {

// A command for the node that serves a slot.
struct SlotCommand {
  int slot = 0;
  std::vector<std::string> args;
};

// Sends commands to the node serving their slot: one server (every slot is its own), or a Redis
// Cluster whose slot map comes from CLUSTER SLOTS and follows MOVED (map updated, retried) and ASK
// (ASKING, retried once on the named node). A connection per node, each reconnecting with backoff.
// Used by one thread.
class RedisRouter {
 public:
  explicit RedisRouter(RedisOptions options);

  bool Clustered() const { return !options_.cluster.empty(); }
  std::string Name() const;

  // Server error replies come back as replies; only transport and routing failures are errors.
  Result<RedisReply> Run(int slot, const std::vector<std::string>& args, bool read = false);
  // The command, then `then` right behind it on the same node (WAIT after a write).
  Result<std::pair<RedisReply, RedisReply>> RunThen(int slot, const std::vector<std::string>& args,
                                                    const std::vector<std::string>& then);
  // Each node gets its share in one pipeline and every node is written before any is read, so
  // the lot costs one round trip per node, in parallel. Replies in the order of `commands`.
  Result<std::vector<RedisReply>> RunAll(const std::vector<SlotCommand>& commands, bool read = false);
  // The master's connection for commands that must share one (WATCH … EXEC).
  Result<RedisConnection*> Master(int slot);
  // A reply telling the map was out of date: the map is corrected, true is returned and the
  // caller may try again.
  bool FollowMoved(const RedisReply& reply);

  // A write acknowledged once `replicas` replicas hold it (WAIT behind it on the same node); short
  // of that it is an error, unless the master has no replica connected at all (its own failed),
  // which then takes writes alone rather than refusing every one.
  Result<RedisReply> RunReplicated(int slot, const std::vector<std::string>& args, int replicas, int timeoutMs);

  // Whether a connection broke since the last call.
  bool TakeLostConnection();

 private:
  struct Node {
    std::unique_ptr<RedisConnection> connection;
    std::chrono::steady_clock::time_point nextAttempt{};
    std::chrono::milliseconds backoff{0};
    std::string lastError;
    bool replica = false;
  };
  struct Route {
    RedisNodeAddress address;
    bool replica = false;
  };

  Result<Route> RouteOf(int slot, bool read);
  Result<RedisConnection*> Connect(const RedisNodeAddress& address, bool replica);
  void Broke(const RedisNodeAddress& address);
  Status RefreshMap(bool force);
  // The command, then `then` (when given) on the same connection; the replies of both.
  Result<std::vector<RedisReply>> RunOn(const Route& route, const std::vector<std::string>& args, bool asking,
                                        const std::vector<std::string>* then);
  Result<std::vector<RedisReply>> Follow(int slot, const std::vector<std::string>& args, bool read,
                                         const std::vector<std::string>* then);

  RedisOptions options_;
  std::vector<RedisNodeAddress> seeds_;
  RedisSlotMap map_;
  bool mapStale_ = true;
  std::chrono::steady_clock::time_point nextRefresh_{};
  std::chrono::steady_clock::time_point nextPeriodicRefresh_{};
  std::map<RedisNodeAddress, Node> nodes_;
  // Masters seen without a connected replica, until when that is trusted.
  std::map<RedisNodeAddress, std::chrono::steady_clock::time_point> alone_;
  size_t replicaTurn_ = 0;
  bool lost_ = false;
};

}  // namespace doodle::store::redis
