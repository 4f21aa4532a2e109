#pragma once

#include <string>
#include <vector>

#include "engine/Result.h"
#include "store/redis/RedisConnection.h"

namespace doodle::store::redis {

struct RedisNodeAddress {
  std::string host;
  int port = 0;
  std::string ToString() const { return host + ":" + std::to_string(port); }
  friend auto operator<=>(const RedisNodeAddress&, const RedisNodeAddress&) = default;
  // "host:port"; the host may be a name, an IPv4 address or a bracketed IPv6 address.
  static Result<RedisNodeAddress> Parse(std::string_view text);
};

// Which node serves each slot: the master and its replicas, from CLUSTER SLOTS.
class RedisSlotMap {
 public:
  struct Range {
    int first = 0;
    int last = 0;
    RedisNodeAddress master;
    std::vector<RedisNodeAddress> replicas;
  };

  // `asked` is the node that answered: a node that reports no host of its own is that host.
  static Result<RedisSlotMap> FromClusterSlots(const RedisReply& reply, const RedisNodeAddress& asked);

  // One server serving every slot.
  static RedisSlotMap OneServer(RedisNodeAddress server);

  bool Empty() const { return ranges_.empty(); }
  // Null when no node serves the slot (the cluster is missing a range).
  const Range* Find(int slot) const;
  // A MOVED reply: the slot's new master, until the next full refresh.
  void Move(int slot, const RedisNodeAddress& master);
  std::vector<RedisNodeAddress> Masters() const;
  const std::vector<Range>& Ranges() const { return ranges_; }

 private:
  std::vector<Range> ranges_;  // sorted by first slot, not overlapping
};

}  // namespace doodle::store::redis
