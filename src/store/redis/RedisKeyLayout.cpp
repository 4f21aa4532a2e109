/*
 * Builds the Redis key names for values, versions, request answers and index shards. Keys of one
 * character put its id in the braces, while index keys put a shard tag there; Redis hashes only
 * the text in the braces, so that choice decides the slot. The constructor finds the tags once,
 * and the index-key methods look them up by a shard number such as ShardOf gives.
 */
#include "store/redis/RedisKeyLayout.h"

#include "store/redis/RedisSlot.h"

namespace doodle::store::redis {

RedisKeyLayout::RedisKeyLayout(std::string prefix, int shards) : prefix_(std::move(prefix)) {
  shards = std::max(shards, 1);
  for (int i = 0; i < shards; ++i) {
    const int first = i * RedisSlot::kSlots / shards, end = (i + 1) * RedisSlot::kSlots / shards;
    // Tries s3.0, s3.1 and so on until a tag hashes into the shard's range; with 16 shards over
    // 16384 slots, shard 3 takes slots 3072 to 4095.
    for (int n = 0;; ++n) {
      std::string tag = "s" + std::to_string(i) + "." + std::to_string(n);
      int slot = RedisSlot::Of(tag);
      if (slot >= first && slot < end) {
        shardTags_.push_back(std::move(tag));
        shardSlots_.push_back(slot);
        break;
      }
    }
  }
}

std::string RedisKeyLayout::Scope(const TreeNode& node) {
  return node.IsBoard() ? node.collection + ":" + node.board : node.collection;
}

std::string RedisKeyLayout::ValueKeyTail(const TreeNode& node) {
  std::string tail = "}:" + Scope(node);
  if (node.isCounterCollection) tail += ":" + node.member;
  return tail;
}

std::string RedisKeyLayout::ValueKey(const TreeNode& node) const {
  return ValueKeyHead() + node.id + ValueKeyTail(node);
}

std::string RedisKeyLayout::VersionKey(std::string_view id) const {
  return prefix_ + "{" + std::string(id) + "}:version";
}

std::string RedisKeyLayout::RequestKey(std::string_view id, std::string_view requestId) const {
  return prefix_ + "{" + std::string(id) + "}:requests:" + std::string(requestId);
}

int RedisKeyLayout::ShardOf(std::string_view id) const {
  // Scales the slot to a shard number: slot 3500 with 16 shards gives 56000 / 16384 = 3.
  return RedisSlot::Crc16(id) % RedisSlot::kSlots * Shards() / RedisSlot::kSlots;
}

std::string RedisKeyLayout::ShardKey(const TreeNode& node, int shard, std::string_view suffix) const {
  return prefix_ + "{" + shardTags_[static_cast<size_t>(shard)] + "}:" + Scope(node) + std::string(suffix);
}

std::string RedisKeyLayout::KeyIndex(const TreeNode& node, int shard) const { return ShardKey(node, shard, "#keys"); }

std::string RedisKeyLayout::ScoreIndex(const TreeNode& node, int shard) const {
  if (node.IsBoard()) return ShardKey(node, shard, "#by-score");
  return node.ordersByRate ? ShardKey(node, shard, "#by-rate") : std::string();
}

std::string RedisKeyLayout::Versions(const TreeNode& node, int shard) const {
  return ShardKey(node, shard, "#versions");
}

}  // namespace doodle::store::redis
