/*
 * Follows characters from the pool to a dealt round. TheSamePool mixes online and own characters,
 * drops repeated ids and refuses a pool that is too small; DealRound then fills four areas of six
 * pictures around one shared atari. Seeded generators make deals repeatable, and most comparisons
 * go by id because separate Pool calls create separate records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "samepicture/SamePictureFixtures.h"
#include "samepicture/TheSameDeal.h"
#include "samepicture/TheSamePool.h"

namespace doodle::samepicture {
namespace {

using testing::Chara;
using testing::Pool;

// Loses order and repeats, so its size tells whether an area holds six different characters.
std::set<std::string> Ids(const std::vector<DealtPicture>& area) {
  std::set<std::string> ids;
  for (const auto& p : area) ids.insert(p.charactor->id);
  return ids;
}

// The atari comes first, then the areas slot by slot: 1 + 4 * 6 = 25 ids. Equal lists therefore
// mean the same characters in the same places.
std::vector<std::string> Order(const TheSameDeal& deal) {
  std::vector<std::string> ids{deal.atari->id};
  for (const auto& area : deal.areas)
    for (const auto& p : area) ids.push_back(p.charactor->id);
  return ids;
}

TEST(TheSameDealTest, OnlyTheAtariIsInAllFourAreas) {
  // 11 is the smallest pool that can be dealt: six characters for the first three areas, and five
  // more to go with the atari in the fourth.
  for (int size : {11, 12, 20, 44}) {
    for (int32_t seed : {1, 7, 99}) {
      SCOPED_TRACE("pool " + std::to_string(size) + " seed " + std::to_string(seed));
      engine::Random random(seed);
      auto deal = DealRound(Pool(size), random);
      ASSERT_TRUE(deal) << deal.message();
      for (const auto& area : deal->areas) {
        ASSERT_EQ(area.size(), 6u);
        EXPECT_EQ(Ids(area).size(), 6u) << "a repeat within an area";
        EXPECT_EQ(std::count_if(area.begin(), area.end(), [](const DealtPicture& p) { return p.atari; }), 1);
        EXPECT_TRUE(Ids(area).count(deal->atari->id));
      }
      // The first three areas hold the same six characters; the fourth meets them in the atari
      // alone.
      EXPECT_EQ(Ids(deal->areas[0]), Ids(deal->areas[1]));
      EXPECT_EQ(Ids(deal->areas[0]), Ids(deal->areas[2]));
      std::set<std::string> shared;
      for (const std::string& id : Ids(deal->areas[3]))
        if (Ids(deal->areas[0]).count(id)) shared.insert(id);
      EXPECT_EQ(shared, std::set<std::string>{deal->atari->id});
      if (size == 11) {
        std::set<std::string> all = Ids(deal->areas[0]);
        // merge takes over just the ids not yet in the set. The atari is in both, so 6 + 5 = 11.
        all.merge(Ids(deal->areas[3]));
        EXPECT_EQ(all.size(), 11u) << "every character of an 11-pool is used";
      }
    }
  }
}

TEST(TheSameDealTest, SameSeedSameDealAndPicturesAreShuffledWithTheirIdleDraws) {
  engine::Random a(5), b(5);
  auto first = DealRound(Pool(30), a);
  auto second = DealRound(Pool(30), b);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(Order(*first), Order(*second));
  bool atariSomewhereButFirst = false;
  for (const auto& area : first->areas) {
    // One area with another picture in its first slot is enough. If the atari were placed first
    // and never shuffled, this would stay false.
    atariSomewhereButFirst = atariSomewhereButFirst || !area[0].atari;
    for (const auto& p : area) {
      EXPECT_GE(p.animatorSpeed, 0.7f);
      EXPECT_LE(p.animatorSpeed, 1.4f);
    }
  }
  EXPECT_TRUE(atariSomewhereButFirst);
}

// Repeated ids once put one character twice in an area; the pool drops them first and the
// deal is the one the pool without repeats gives.
TEST(TheSameDealTest, RepeatedIdsAreDroppedBeforeDealing) {
  auto unique = Pool(11);
  // The copy shares its record pointers with unique, so the comparisons below check for the very
  // same records, not merely equal ids.
  auto withRepeats = unique;
  for (int i = 0; i < 6; ++i) withRepeats.push_back(Chara("c" + std::to_string(i)));
  // The extra c0 pushes c3 from index 3 to 4. Once repeats are dropped, c3 must be back at index
  // 3.
  withRepeats.insert(withRepeats.begin() + 3, Chara("c0"));
  auto distinct = TheSamePool::DistinctById(withRepeats);
  ASSERT_EQ(distinct.size(), 11u);
  EXPECT_EQ(distinct[3], unique[3]) << "the first of each id is kept, in order";

  engine::Random a(3), b(3);
  auto fromDistinct = DealRound(distinct, a);
  auto fromUnique = DealRound(unique, b);
  ASSERT_TRUE(fromDistinct && fromUnique);
  EXPECT_EQ(Order(*fromDistinct), Order(*fromUnique));
  EXPECT_EQ(TheSamePool::DistinctById(unique), unique);
}

TEST(TheSameDealTest, TooFewDistinctCharactersAreRefusedNotDealt) {
  auto ten = Pool(10);
  ten.push_back(Chara("c4"));  // 11 entries, 10 ids
  Status playable = TheSamePool::CheckPlayable(ten);
  ASSERT_FALSE(playable);
  EXPECT_EQ(playable.message(), "the pool holds 10 different characters, a deal needs at least 11");
  // Exactly 11 different ids is enough, which fixes the boundary from the other side.
  EXPECT_TRUE(TheSamePool::CheckPlayable(Pool(11)));

  engine::Random random(1);
  // DealRound refuses by itself, without CheckPlayable before it. Six of the ten go to the first
  // three areas, leaving four where area 4 needs five.
  auto deal = DealRound(Pool(10), random);
  ASSERT_FALSE(deal);
  EXPECT_NE(deal.message().find("area 4"), std::string::npos) << deal.message();
  EXPECT_FALSE(DealRound({}, random));
}

TEST(TheSameDealTest, PoolTakesEveryOnlineOneAndAsManyShuffledOwnOnes) {
  engine::Random shuffle(11);
  auto online = Pool(3, "online");
  auto local = Pool(10, "local");
  // The online ones come first in their own order, followed by as many own ones: 3 + 3 = 6,
  // although 10 are stored.
  auto pool = TheSamePool::Build(online, local, shuffle);
  ASSERT_EQ(pool.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pool[static_cast<size_t>(i)], online[static_cast<size_t>(i)]);
  // rfind with position 0 can match only at the start, so this asks whether the id begins with
  // "local".
  for (int i = 3; i < 6; ++i) EXPECT_EQ(pool[static_cast<size_t>(i)]->id.rfind("local", 0), 0u);

  // Nothing fetched and many stored: an empty pool that is refused, never dealt from.
  auto none = TheSamePool::Build({}, Pool(50, "local"), shuffle);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(TheSamePool::CheckPlayable(none));
  // Fewer own than online: all of them.
  EXPECT_EQ(TheSamePool::Build(Pool(20, "online"), Pool(4, "local"), shuffle).size(), 24u);
}

}  // namespace
}  // namespace doodle::samepicture
