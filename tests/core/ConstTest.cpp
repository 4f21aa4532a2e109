#include "core/Const.h"

#include <gtest/gtest.h>

namespace doodle::core {
namespace {

TEST(ConstTest, RateChangeTable) {
  struct Case {
    int my, enemy;
    bool win;
    int change;
  };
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

}  // namespace
}  // namespace doodle::core
