#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/RemoteTreeLayout.h"

namespace doodle::store::redis {

// Key names. Every key of one character carries its id as the hash tag, "{prefix}{id}:rates",
// "{prefix}{id}:user-ratings:likeCount", so its writes and scripts stay in one cluster slot. The
// ordered indexes are split into shards by the id's slot; each shard's keys share a tag of their
// own, "{prefix}{s3.41}:rates#by-rate", picked so that shard i of n lands in the i-th n-th of the
// slot space and the shards spread over the masters. The shard tags are part of the stored layout.
class RedisKeyLayout {
 public:
  // On a cluster: enough that up to 16 masters each hold a shard of every index, few enough that
  // a rank (one ZCOUNT per shard) stays a handful of microseconds of server time.
  static constexpr int kClusterShards = 16;

  RedisKeyLayout(std::string prefix, int shards);

  int Shards() const { return static_cast<int>(shardTags_.size()); }
  const std::string& Prefix() const { return prefix_; }

  // "charactors", "rates", ... or "leaderboards:{board}".
  static std::string Scope(const TreeNode& node);
  // The key of a record or counter.
  std::string ValueKey(const TreeNode& node) const;
  // The text round an id that makes its value key: prefix + "{" + id + suffix.
  std::string ValueKeyHead() const { return prefix_ + "{"; }
  static std::string ValueKeyTail(const TreeNode& node);
  // Counts every write to one character's records; the indexes apply only newer counts.
  std::string VersionKey(std::string_view id) const;

  // Where a like or report request keeps its answer, on its character's slot.
  std::string RequestKey(std::string_view id, std::string_view requestId) const;

  int ShardOf(std::string_view id) const;
  int ShardSlot(int shard) const { return shardSlots_[static_cast<size_t>(shard)]; }
  // A record collection's index keys in one shard: ids in key order, ids scored by the indexed
  // child ("" when it has none), and the last version each id's entry came from.
  std::string KeyIndex(const TreeNode& node, int shard) const;
  std::string ScoreIndex(const TreeNode& node, int shard) const;
  std::string Versions(const TreeNode& node, int shard) const;

 private:
  std::string ShardKey(const TreeNode& node, int shard, std::string_view suffix) const;

  std::string prefix_;
  std::vector<std::string> shardTags_;
  std::vector<int> shardSlots_;
};

}  // namespace doodle::store::redis
