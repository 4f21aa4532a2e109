/*
 * Pins down the shared game constants that other code and saved data can depend on: the rating
 * change of a battle, fixed enumeration numbers and names, and the table of 35 sample characters.
 * The sample test takes the table once, then checks its lookup, its bounds and a few known entries
 * before it walks all entries for properties they share.
 */
#include "core/Const.h"

#include <gtest/gtest.h>

#include <set>

#include "core/SamplePictures.h"

namespace doodle::core {
namespace {

TEST(ConstTest, RateChangeTable) {
  struct Case {
    int my, enemy;
    bool win;
    int change;
  };
  // The wins fit 100 * enemy / my held to 1..1000: 3000 against 1500 gives 200, 30000 stops at
  // 1000, and 10 gives 0.67, raised to 1. Ratings of zero or below still move by 1.
  const std::vector<Case> cases = {
      {1500, 1500, true, 100}, {1500, 1500, false, -100}, {1500, 30000, true, 1000}, {1500, 10, true, 1},
      {0, 1500, true, 1},      {1000, 1005, true, 100},   {1500, 3000, true, 200},   {0, 0, true, 1},
      {0, 0, false, -1},       {-1500, 1500, true, 1},    {1500, -1500, false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Const::GetRateChangeValue(c.my, c.enemy, c.win), c.change) << c.my << " vs " << c.enemy;
}

TEST(ConstTest, EnumerationNumbersAreFixed) {
  EXPECT_EQ(static_cast<int>(Const::BattleType::Team), 4);
  EXPECT_EQ(static_cast<int>(Const::DamageType::Imaichi), 2);
  EXPECT_EQ(static_cast<int>(Const::ChooseType::BattleRoyal), 5);
  EXPECT_EQ(static_cast<int>(Const::StrategyBattle::Online::Status::BattleLose), 7);
  EXPECT_EQ(ToString(Const::StrategyBattle::Online::Status::YourTeamDecided), "YourTeamDecided");
  EXPECT_EQ(Const::DataPath().filename(), "DrawImages");
}

TEST(ConstTest, SampleTableIsBuiltOnceWithTheListedEntries) {
  const auto& first = Const::GetSampleCharas();
  const auto& second = Const::GetSampleCharas();
  // Compares addresses, so a table rebuilt or copied per call fails here.
  ASSERT_EQ(&first, &second);
  ASSERT_EQ(first.size(), 35u);
  EXPECT_EQ(Const::GetSampleChara(3), first[3]);
  EXPECT_THROW(Const::GetSampleChara(35), std::out_of_range);
  EXPECT_THROW(Const::GetSampleChara(-1), std::out_of_range);

  EXPECT_EQ(first[0]->name, "👄OTOKO男");
  EXPECT_EQ(first[0]->hissatsuwazaName, "おとこ破");
  EXPECT_EQ(first[0]->hissatsuwazaColor, 0.2f);
  EXPECT_EQ(first[5]->hissatsuwazaName, "ロックンローーーーる");
  EXPECT_EQ(first[9]->name, "はにー１０");
  EXPECT_EQ(first[9]->hissatsuwazaColor, 0.9f);
  EXPECT_EQ(first[15]->name, "16アイスマン");
  EXPECT_EQ(first[16]->name, "17man");
  EXPECT_EQ(first[34]->hissatsuwazaName, "35beam");

  std::set<std::string> ids;
  for (int kind = 0; kind < 35; ++kind) {
    const Charactor& c = *first[static_cast<size_t>(kind)];
    ids.insert(c.id);
    EXPECT_TRUE(c.IsInited()) << kind;
    // Kinds 0 to 7 are 32 pixels square, the later ones 50.
    const int size = kind < 8 ? 32 : 50;
    EXPECT_EQ(c.OmoteTexture()->width(), size) << kind;
    EXPECT_EQ(c.OmoteTexture()->height(), size) << kind;
    EXPECT_TRUE(c.maxHitPoint >= 100 && c.maxHitPoint <= 999) << kind;
    EXPECT_TRUE(c.hissatsuwazaColor >= 0 && c.hissatsuwazaColor <= 1) << kind;
  }
  EXPECT_EQ(ids.size(), 35u);
  // Two kinds may share a drawing, but the set above shows their ids still differ.
  EXPECT_EQ(first[31]->base64image, first[32]->base64image);
}

}  // namespace
}  // namespace doodle::core
