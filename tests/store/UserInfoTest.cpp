/*
 * Covers how the player's profile gets its defaults, turns into JSON and comes back from the
 * store. Instance loads the profile on first use and then hands out the same object, Save writes
 * it, and Forget makes the next Instance load again. Missing keys, values of the wrong type and
 * lists that were never set each have their own outcome on loading, and the last test repeats the
 * round trip through a real database file.
 */
#include "store/UserInfo.h"

#include <gmock/gmock.h>

#include "platform/Json.h"
#include "platform/SqlitePreferenceStore.h"
#include "store/StoreFixture.h"

namespace doodle::store {
namespace {

using ::testing::ElementsAre;
using testing::Ids;
using testing::MakeCharactor;
using OnlineStatus = StrategyBattleOnlineData::OnlineStatus;

class UserInfoTest : public testing::StoreTest {};

// Lists the keys in document order, copied into strings so that they outlive the parsed document.
// The text must be a valid JSON object, since the parse result is used unchecked.
std::vector<std::string> MemberNames(const std::string& json) {
  auto doc = platform::JsonDocument::Parse(json);
  std::vector<std::string> names;
  for (size_t i = 0; i < doc->Root().Size(); ++i) names.emplace_back(doc->Root().MemberName(i));
  return names;
}

// The treasure box time starts at the clock's current ticks, while the unlock times start at zero.
TEST_F(UserInfoTest, FirstLaunchHasTheDefaults) {
  UserInfo& p = UserInfo::Instance();
  EXPECT_EQ(p.coinCount, 0);
  EXPECT_EQ(p.tresureBoxOpendTicks, clock_->NowTicks());
  EXPECT_EQ(p.BattleRoyalUnlockTicks + p.StrategyUnlockTicks + p.StrategyOnlineUnlockTicks, 0);
  EXPECT_EQ(p.strategyBattleOnlineData.GetStatus(), OnlineStatus::StandBy);
  EXPECT_EQ(p.strategyBattleOnlineData.GetYourTeamHitPoint(), 8000);
  EXPECT_EQ(p.StandbyBattleType, core::Const::BattleType::Invalid);
  EXPECT_EQ(p.language, core::LANGUAGE::Invalid);
  EXPECT_FALSE(p.StandbyCharactors.has_value());
  EXPECT_EQ(&p, &UserInfo::Instance());
}

// These names and their order are the saved format. A renamed key would be treated as missing on
// the next load, and the player's value would fall back to its default.
TEST_F(UserInfoTest, FieldsAreWrittenUnderTheirNamesInOrder) {
  const std::string json = UserInfo(0).ToJson();
  EXPECT_THAT(MemberNames(json),
              ElementsAre("coinCount", "tresureBoxOpendTicks", "BattleRoyalUnlockTicks", "StrategyUnlockTicks",
                          "StrategyOnlineUnlockTicks", "strategyBattleOnlineData", "theSameData",
                          "battleStandbyStartTicks", "StandbyCharactors", "StandbyCharactorRates", "StandbyBattleType",
                          "battleStatus", "language", "userLikedCharactorIds", "reportedCharactorIds"));
  auto doc = platform::JsonDocument::Parse(json);
  EXPECT_THAT(MemberNames(doc->Root().Find("strategyBattleOnlineData")->Serialize()),
              ElementsAre("_yourTeam", "_yourTeamScouted", "_eternalScoutedCharactors", "_yourTeamHitpoint",
                          "_rivalTeam", "_consecutiveWins", "_hiScore", "_unSentedScore", "_totalScore", "_status"));
  UserInfo withPuzzle(0);
  // The call is made for its effect: it creates the part that is written under "theSameData". Its
  // opponents were not set, so they are written as null rather than as an empty list.
  withPuzzle.GetTheSameData();
  auto puzzle = platform::JsonDocument::Parse(withPuzzle.ToJson());
  EXPECT_EQ(puzzle->Root().Find("theSameData")->Serialize(), "{\"hiScore\":0,\"unsentScore\":0,\"onlineCharas\":null}");
}

// Defaults are filled in at both levels: the nested object holds just _hiScore, yet its hit points
// and status still come out as 8000 and StandBy.
TEST_F(UserInfoTest, AStoredProfileMissingKeysKeepsTheDefaults) {
  ASSERT_TRUE(store_
                  ->Set(Repository::KEY_USERINFO,
                        "{\"coinCount\":42,\"language\":2,\"strategyBattleOnlineData\":{\"_hiScore\":9}}")
                  .ok());
  UserInfo& p = UserInfo::Instance();
  EXPECT_EQ(p.coinCount, 42);
  EXPECT_EQ(p.language, core::LANGUAGE::ENGLISH);
  EXPECT_EQ(p.strategyBattleOnlineData.GetHiScore(), 9);
  EXPECT_EQ(p.strategyBattleOnlineData.GetYourTeamHitPoint(), 8000);
  EXPECT_EQ(p.strategyBattleOnlineData.GetStatus(), OnlineStatus::StandBy);
  EXPECT_EQ(p.tresureBoxOpendTicks, clock_->NowTicks());
  EXPECT_TRUE(CorruptCopies().empty());  // missing keys are not damage
}

// Each field is judged alone. The text "many" leaves coinCount at 0, the number 9 names no
// language and gives Invalid, and the character with a numeric id is dropped while its list stays
// set. The valid fields around them still load.
TEST_F(UserInfoTest, AWrongTypedFieldKeepsItsDefaultAndTheRestLoads) {
  const std::string original =
      "{\"coinCount\":\"many\",\"StrategyUnlockTicks\":77,\"language\":9,"
      "\"StandbyCharactors\":[{\"id\":1}],\"userLikedCharactorIds\":[\"x\"]}";
  ASSERT_TRUE(store_->Set(Repository::KEY_USERINFO, original).ok());
  UserInfo& p = UserInfo::Instance();
  EXPECT_EQ(p.coinCount, 0);
  EXPECT_EQ(p.StrategyUnlockTicks, 77);
  EXPECT_EQ(p.language, core::LANGUAGE::Invalid);
  ASSERT_TRUE(p.StandbyCharactors.has_value());
  EXPECT_TRUE(p.StandbyCharactors->empty());
  EXPECT_THAT(p.userLikedCharactorIds, ElementsAre("x"));
  EXPECT_TRUE(log_.Contains("\"coinCount\" should be a 32-bit integer"));
  // Several fields are damaged, but the profile is put aside once, as a single copy.
  EXPECT_EQ(CorruptCopies().size(), 1u);
}

// An unset list and an empty one mean different things and must not turn into each other on disk.
// The rates and the rival team are set but empty, while the standby characters and the player's
// team are left unset.
TEST_F(UserInfoTest, UnsetListsStayUnsetAcrossASaveAndEmptyOnesStayEmpty) {
  UserInfo& p = UserInfo::Instance();
  p.StandbyCharactorRates = std::vector<int32_t>{};
  p.strategyBattleOnlineData.DecideRivalTeam({});
  p.GetTheSameData().setScore(5);
  ASSERT_TRUE(UserInfo::Save().ok());
  UserInfo::Forget();

  UserInfo& back = UserInfo::Instance();
  EXPECT_FALSE(back.StandbyCharactors.has_value());
  ASSERT_TRUE(back.StandbyCharactorRates.has_value());
  EXPECT_TRUE(back.StandbyCharactorRates->empty());
  EXPECT_FALSE(back.strategyBattleOnlineData.GetYourTeam().has_value());
  ASSERT_TRUE(back.strategyBattleOnlineData.GetRivalTeam().has_value());
  EXPECT_EQ(back.GetTheSameData().GetHiScore(), 5);
  EXPECT_TRUE(back.GetTheSameData().GetOnlineCharas().empty());
}

TEST_F(UserInfoTest, TheWholeProfileSurvivesARestartOnDisk) {
  auto sqlite = platform::SqlitePreferenceStore::Open(folder_);
  ASSERT_TRUE(sqlite.ok()) << sqlite.message();
  // Replaces the fixture's in-memory store. The move leaves sqlite without a reference, so the
  // repository and store_ are what keep the database open.
  Install(std::move(*sqlite));
  {
    UserInfo& p = UserInfo::Instance();
    p.coinCount = 7;
    p.StandbyBattleType = core::Const::BattleType::BattleRoyal;
    p.StandbyCharactors = std::vector{MakeCharactor("s1"), MakeCharactor("s2")};
    p.StandbyCharactorRates = std::vector<int32_t>{1500, 1620};
    p.reportedCharactorIds = {"r"};
    auto& d = p.strategyBattleOnlineData;
    d.DecideYourTeam({MakeCharactor("y1")});
    d.WinBattle(7000);
    d.Scouted(MakeCharactor("sc"));
    // The loss moves the scouted "sc" into the eternal list with ticks 99, which the end of the
    // test looks for after reopening.
    d.LoseBattle(99);
    ASSERT_TRUE(UserInfo::Save().ok());
  }
  const std::string saved = UserInfo::Instance().ToJson();
  // Both references have to go before the folder is opened again; while one remains, the database
  // stays locked and Open refuses, even within the same process.
  Repository::Uninstall();
  store_.reset();  // closes the database and releases its lock

  auto reopened = platform::SqlitePreferenceStore::Open(folder_);
  ASSERT_TRUE(reopened.ok()) << reopened.message();
  Install(std::move(*reopened));
  UserInfo& p = UserInfo::Instance();
  // Comparing the whole text covers every serialized field at once; the checks below confirm that
  // the lists hold the expected characters and not just matching text.
  EXPECT_EQ(p.ToJson(), saved);
  EXPECT_THAT(Ids(*p.StandbyCharactors), ElementsAre("s1", "s2"));
  auto eternal = p.strategyBattleOnlineData.GetEternalScoutedCharactors();
  ASSERT_EQ(eternal.size(), 1u);
  EXPECT_EQ(eternal[0].GetScoutedDatetimeTicks(), 99);
  EXPECT_EQ(eternal[0].GetCharactor()->id, "sc");
}

}  // namespace
}  // namespace doodle::store
