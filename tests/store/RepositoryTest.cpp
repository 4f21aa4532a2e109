/*
 * Pins down what the repository stores for characters, ratings, challengers and revealed values,
 * and how one operation touches several of those records. Merging a character also creates its
 * rating, and removing one may reach the profile's scouted list or the remote copy. The tests act
 * through the static Repository calls, then check through its reads, through the raw stored text,
 * or after UserInfo::Forget when the saved profile matters.
 */
#include "store/Repository.h"

#include <gmock/gmock.h>

#include "store/RepositoryCharactor.h"
#include "store/StoreFixture.h"
#include "store/UserInfo.h"

namespace doodle::store {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Ids;
using testing::MakeCharactor;

class RepositoryTest : public testing::StoreTest {};

// Both merges replace by removing the old entry and appending the new one. Characters go from a, b
// to b, a when "a" is merged again; the ratings had already become b, a through MergeRate, which
// is why index 0 below is "b".
TEST_F(RepositoryTest, MergeCreatesTheRatingOnceAndMovesAReplacedCharacterToTheEnd) {
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("a")).ok());
  const int64_t created = clock_->NowTicks();
  clock_->AdvanceSeconds(60);
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("b")).ok());
  ASSERT_TRUE(Repository::MergeRate(Rate("a", 1620, *clock_)).ok());

  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("a", "renamed")).ok());

  auto charactors = Repository::GetCharactors();
  ASSERT_TRUE(charactors.ok());
  EXPECT_THAT(Ids(*charactors), ElementsAre("b", "a"));
  EXPECT_EQ((*charactors)[1]->name, "renamed");
  auto rates = Repository::GetRates();
  ASSERT_TRUE(rates.ok());
  ASSERT_EQ(rates->size(), 2u);
  EXPECT_EQ(*Repository::GetRate("a"), 1620);  // the second merge did not reset it
  // "b" was merged 60 seconds after "a", so its new rating carries the default 1500 and the
  // clock's time at its own merge.
  EXPECT_EQ((*rates)[0], Rate("b", 1500, created + 60 * engine::kTicksPerSecond));
}

// The three keys share one document layout, and the exact text is compared because the order of
// the members and the empty lists are part of the stored format.
TEST_F(RepositoryTest, DocumentsFillOneListAndWriteTheOtherTwoEmpty) {
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("a")).ok());
  ASSERT_TRUE(Repository::AddChallanger("a").ok());
  EXPECT_EQ(Stored(Repository::KEY_RATE),
            "{\"charactors\":[],\"rates\":[{\"id\":\"a\",\"rate\":1500,\"lastupdatedTicks\":" +
                std::to_string(clock_->NowTicks()) + "}],\"IsOnlineChallanger\":[]}");
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR_ISONLIECHALLANGER),
            "{\"charactors\":[],\"rates\":[],\"IsOnlineChallanger\":[\"a\"]}");
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR),
            "{\"charactors\":[" + MakeCharactor("a")->ToJson() + "],\"rates\":[],\"IsOnlineChallanger\":[]}");
}

// An unknown character is a successful read holding a null pointer, not an error, so callers must
// check both. An unknown rating reads as 1500, and the empty key list at the end proves that none
// of these reads wrote a default back.
TEST_F(RepositoryTest, ReadsOfAbsentKeysAreEmptyAndGetRateCreatesNothing) {
  EXPECT_TRUE(Repository::GetCharactors()->empty());
  EXPECT_TRUE(Repository::GetChallangerIds()->empty());
  EXPECT_TRUE(Repository::GetCharaReleased()->list.empty());
  EXPECT_EQ(*Repository::GetCharactor("x"), nullptr);
  EXPECT_EQ(*Repository::GetRate("x"), 1500);
  EXPECT_TRUE(store_->Keys()->empty());
}

// The merge order is low, tie1, none, tie2, high. Sorting by falling rating gives 2500, 1700,
// 1700, 1500, 1200, and the two equal ratings keep their stored order, tie1 before tie2.
TEST_F(RepositoryTest, SortedRateIsStableForEqualRatingsAndUsesTheDefaultForMissingOnes) {
  for (const char* id : {"low", "tie1", "none", "tie2", "high"})
    ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor(id)).ok());
  ASSERT_TRUE(Repository::MergeRate(Rate("low", 1200, 0)).ok());
  ASSERT_TRUE(Repository::MergeRate(Rate("tie1", 1700, 0)).ok());
  ASSERT_TRUE(Repository::MergeRate(Rate("tie2", 1700, 0)).ok());
  ASSERT_TRUE(Repository::MergeRate(Rate("high", 2500, 0)).ok());
  // "none" loses its stored rating: it sorts as 1500.
  RepositoryCharactor rates;
  rates.rates = *Repository::GetRates();
  std::erase_if(rates.rates, [](const Rate& r) { return r.id == "none"; });
  // MergeCharactor had created a rating for "none", so the shortened list is written straight to
  // the store to get a character without one.
  ASSERT_TRUE(store_->Set(Repository::KEY_RATE, rates.ToJson()).ok());

  auto sorted = Repository::GetCharactorsSortedRate();
  ASSERT_TRUE(sorted.ok());
  EXPECT_THAT(Ids(*sorted), ElementsAre("high", "tie1", "tie2", "none", "low"));
}

// The same id exists both as a local character and as a scouted one. The local one is found first,
// so removal stops there and the scouted entry survives.
TEST_F(RepositoryTest, RemovingALocalCharacterRemovesItsRatingAndLeavesTheScoutedListAlone) {
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("a")).ok());
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("b")).ok());
  UserInfo::Instance().strategyBattleOnlineData.AddScoutedCharactors({MakeCharactor("a")}, 5);

  ASSERT_TRUE(Repository::RemoveCharactor(MakeCharactor("a")).ok());

  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("b"));
  ASSERT_EQ(Repository::GetRates()->size(), 1u);
  EXPECT_EQ(Repository::GetRates()->front().id, "b");
  EXPECT_EQ(UserInfo::Instance().strategyBattleOnlineData.GetEternalScoutedCharactors().size(), 1u);
  // The scouted entry was added in memory without a save, so an absent profile key shows that
  // RemoveCharactor did not save it either.
  EXPECT_EQ(Stored(Repository::KEY_USERINFO), "<absent>");  // the profile was not touched
}

// With no local character of that id, removal goes on to the scouted list. "scouted" was added
// twice, at ticks 5 and 6, and both entries must go, leaving "other". Its rating goes too: the two
// ratings, one created with "local" and one merged here, shrink to one.
TEST_F(RepositoryTest, RemovingAScoutedCharacterDropsAllItsEternalEntriesAndSavesTheProfile) {
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("local")).ok());
  ASSERT_TRUE(Repository::MergeRate(Rate("scouted", 1800, 0)).ok());
  auto& data = UserInfo::Instance().strategyBattleOnlineData;
  data.AddScoutedCharactors({MakeCharactor("scouted"), MakeCharactor("other")}, 5);
  data.AddScoutedCharactors({MakeCharactor("scouted")}, 6);

  ASSERT_TRUE(Repository::RemoveCharactor(MakeCharactor("scouted")).ok());

  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("local"));
  EXPECT_EQ(Repository::GetRates()->size(), 1u);
  UserInfo::Forget();  // read back what was saved
  auto kept = UserInfo::Instance().strategyBattleOnlineData.GetEternalScoutedCharactors();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].GetCharactor()->id, "other");
}

// removedRemote_ is filled by the callback that the fixture hands to Repository::Install, so it
// lists the ids whose remote removal was asked for.
TEST_F(RepositoryTest, OnlyAChallengerHasItsRemoteCopyRemovedAndItsIdStays) {
  for (const char* id : {"online", "offline"}) ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor(id)).ok());
  ASSERT_TRUE(Repository::AddChallanger("online").ok());

  ASSERT_TRUE(Repository::RemoveCharactor(MakeCharactor("offline")).ok());
  EXPECT_TRUE(removedRemote_.empty());
  ASSERT_TRUE(Repository::RemoveCharactor(MakeCharactor("online")).ok());
  EXPECT_THAT(removedRemote_, ElementsAre("online"));
  EXPECT_THAT(*Repository::GetChallangerIds(), ElementsAre("online"));
}

// Adding "a" again neither duplicates it nor moves it, unlike a merged character. MergeChallangers
// does not combine lists, despite its name: a, b becomes just c.
TEST_F(RepositoryTest, ChallengersAreStoredOnceAndMergeReplacesTheList) {
  ASSERT_TRUE(Repository::AddChallanger("a").ok());
  ASSERT_TRUE(Repository::AddChallanger("b").ok());
  ASSERT_TRUE(Repository::AddChallanger("a").ok());
  EXPECT_THAT(*Repository::GetChallangerIds(), ElementsAre("a", "b"));
  ASSERT_TRUE(Repository::MergeChallangers({"c"}).ok());
  EXPECT_THAT(*Repository::GetChallangerIds(), ElementsAre("c"));
}

TEST_F(RepositoryTest, RevealedValuesMergeInMemoryAndRoundTrip) {
  CharaReleased released = *Repository::GetCharaReleased();
  CharaStatusReleased fresh = released.GetOne("a");
  EXPECT_EQ(fresh.id, "a");
  EXPECT_FALSE(fresh.rareReleased || fresh.hitrateReleased || fresh.dodgerateReleased);
  EXPECT_TRUE(released.list.empty());  // GetOne does not add

  fresh.rareReleased = true;
  released.MergeOne(fresh);
  CharaStatusReleased b;
  b.id = "b";
  released.MergeOne(b);
  fresh.dodgerateReleased = true;
  // MergeOne replaces by id and appends, so the list goes a, then a, b, then b, a, with both flags
  // of "a" kept from the edited copy.
  released.MergeOne(fresh);
  ASSERT_TRUE(Repository::MergeCharaReleased(released).ok());

  auto back = Repository::GetCharaReleased();
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->list.size(), 2u);
  EXPECT_EQ(back->list[0].id, "b");
  EXPECT_EQ(back->list[1], fresh);
  EXPECT_THAT(Stored(Repository::KEY_CHARARELEASED),
              HasSubstr("{\"id\":\"a\",\"rareReleased\":true,\"hitpointReleased\":false,"));
}

// The size is checked before the first write, so a refused character leaves neither itself nor a
// rating behind.
TEST_F(RepositoryTest, OversizedRecordsAreRefusedBeforeTheyAreStored) {
  auto c = MakeCharactor("a", std::string(2000, 'x'));
  Status s = Repository::MergeCharactor(c);
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.message(), HasSubstr("\"name\" is 2000 bytes"));
  EXPECT_TRUE(store_->Keys()->empty());
}

// Uses plain TEST because the fixture would install a repository. The two profile accessors differ
// here: TryInstance returns an error, while Instance throws.
TEST(RepositoryUninstalledTest, EveryOperationFailsClearly) {
  Repository::Uninstall();
  auto charactors = Repository::GetCharactors();
  ASSERT_FALSE(charactors.ok());
  EXPECT_THAT(charactors.message(), HasSubstr("not installed"));
  EXPECT_FALSE(Repository::MergeCharactor(MakeCharactor("a")).ok());
  EXPECT_FALSE(UserInfo::TryInstance().ok());
  EXPECT_THROW(UserInfo::Instance(), std::runtime_error);
}

}  // namespace
}  // namespace doodle::store
