/*
 * Checks the local slot computation and the key layout against what a Redis Cluster does. Fixed
 * cases run anywhere, while the comparison with CLUSTER KEYSLOT needs the nodes of a test cluster
 * and is skipped without them. The layout test then builds keys for tree nodes and hashes them,
 * since where a key lives in a cluster follows from its slot alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/Guid.h"
#include "store/online/OnlineBackends.h"
#include "store/redis/RedisKeyLayout.h"
#include "store/redis/RedisSlot.h"
#include "store/redis/RedisSlotMap.h"

namespace doodle::store::redis {
namespace {

TEST(RedisSlot, HashesKeysAndTheirTagsAsRedisDoes) {
  // What CLUSTER KEYSLOT answered for these on Redis 7.
  struct Case {
    const char* key;
    int slot;
  };
  // Only a closed, non-empty tag replaces the key: "x{a1}y" hashes just "a1", while "{}a" and "{a"
  // are hashed whole.
  for (const Case& c : {Case{"a", 15495}, Case{"b", 3300}, Case{"x{a1}y", 7785}, Case{"{}a", 10875}, Case{"{a", 10276},
                        Case{"123456789", 12739}})
    EXPECT_EQ(RedisSlot::Of(c.key), c.slot) << c.key;
  EXPECT_EQ(RedisSlot::Of("doodle:{abc}:rates"), RedisSlot::Of("other{abc}"));
  EXPECT_EQ(RedisSlot::HashTag("p:{id}:x{y}"), "id") << "only the first tag counts";
}

TEST(RedisSlot, AgreesWithTheClusterOnEveryKindOfKey) {
  auto nodes = store::testing::TestClusterNodes();
  if (nodes.empty()) GTEST_SKIP() << "DOODLE_TEST_REDIS_CLUSTER is not set (run under scripts/with-redis-cluster)";
  auto address = RedisNodeAddress::Parse(nodes.front());
  ASSERT_TRUE(address);
  RedisOptions options;
  RedisConnection connection(options, address->host, address->port);
  ASSERT_TRUE(connection.Connect());
  RedisKeyLayout layout("doodle:", RedisKeyLayout::kClusterShards);
  TreeNode rates;
  rates.collection = "rates";
  rates.ordersByRate = true;
  std::vector<std::string> keys{"", "{", "}", "{}", "{{}}", "a{b}{c}", "\xff\x00z", "x{\xe3\x81\x82}"};
  for (int i = 0; i < 200; ++i) {
    rates.id = platform::NewGuid();
    keys.push_back(layout.ValueKey(rates));
    // The remainder walks through the shards in turn, so the index keys carry varying tags.
    keys.push_back(layout.ScoreIndex(rates, i % layout.Shards()));
    keys.push_back(rates.id);
  }
  std::vector<std::vector<std::string>> asks;
  for (const auto& key : keys) asks.push_back({"CLUSTER", "KEYSLOT", key});
  auto replies = connection.Pipeline(asks);
  ASSERT_TRUE(replies);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(RedisSlot::Of(keys[i]), (*replies)[i].integer) << keys[i];
}

TEST(RedisKeyLayout, ShardsSpreadOverTheSlotSpaceAndKeepACharactersKeysTogether) {
  RedisKeyLayout layout("doodle:", RedisKeyLayout::kClusterShards);
  TreeNode rates;
  rates.collection = "rates";
  rates.ordersByRate = true;
  for (int s = 0; s < layout.Shards(); ++s) {
    // Integer division maps a slot back to its shard. Were there 4 shards over 16384 slots, slots
    // 4096 to 8191 would all give 1.
    EXPECT_EQ(layout.ShardSlot(s) * layout.Shards() / RedisSlot::kSlots, s);
    EXPECT_EQ(RedisSlot::Of(layout.ScoreIndex(rates, s)), layout.ShardSlot(s));
    EXPECT_EQ(RedisSlot::Of(layout.KeyIndex(rates, s)), layout.ShardSlot(s));
    EXPECT_EQ(RedisSlot::Of(layout.Versions(rates, s)), layout.ShardSlot(s));
  }
  rates.id = platform::NewGuid();
  TreeNode likes;
  likes.collection = "user-ratings";
  likes.isCounterCollection = true;
  likes.member = "likeCount";
  likes.id = rates.id;
  // Equal slots collapse in the set, so a size of 1 means all three keys agree.
  std::set<int> slots{RedisSlot::Of(layout.ValueKey(rates)), RedisSlot::Of(layout.ValueKey(likes)),
                      RedisSlot::Of(layout.VersionKey(rates.id))};
  EXPECT_EQ(slots.size(), 1u);
}

}  // namespace
}  // namespace doodle::store::redis
