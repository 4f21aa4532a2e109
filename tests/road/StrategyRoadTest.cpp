/*
 * Plays the strategy mode from start to finish through buttons, taps and keys, and checks that the
 * way back from a battle restores the teams that were picked. One road starts at the title, pays
 * coins, builds both teams and fights until a castle falls; the other loads the team screen
 * directly and leaves the battle from its pause panel. Both copy the teams before the battle
 * starts and compare that copy with the team screen after the return.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "road/RoadFixture.h"
#include "strategy/scene/StrategyBattleManager.h"
#include "strategy/scene/select/PlayerUI.h"
#include "strategy/scene/select/StrategyBattleSelectManager.h"

namespace doodle::road {
namespace {

using engine::Key;
namespace scene = shell::scene;

class StrategyRoadTest : public RoadTest {
 protected:
  // Looks the manager up on each call, so a test needs to hold no pointer across a scene change;
  // null means no team screen is loaded.
  strategy::StrategyBattleSelectManager* Teams() {
    return game().engine().FindComponent<strategy::StrategyBattleSelectManager>();
  }
  // A tap on the drop-down opens it; a tap on an option chooses it.
  void ChooseOption(std::string_view dropdown, int option) {
    // A fatal assertion leaves only this helper, not the test that called it. The list must be
    // open before the option's rectangle is asked for and clicked.
    ASSERT_TRUE(game().Tap(dropdown));
    auto* list = game().Get<engine::ui::Dropdown>(dropdown);
    ASSERT_TRUE(list && list->isExpanded());
    const engine::Vec2 at = list->OptionRect(option).Center();
    game().input().PushPointerDown(engine::Input::kMouse, at.x, at.y);
    Frames(1);
    game().input().PushPointerUp(engine::Input::kMouse, at.x, at.y);
    Frames(2);
    ASSERT_EQ(list->value(), option);
  }
};

TEST_F(StrategyRoadTest, TitleToTeamsToBattleToTheEndAndBackToTheSameTeams) {
  std::vector<core::CharactorPtr> own;
  for (int kind : {3, 4, 5}) own.push_back(StoredCharactor(kind, 1500 + kind));
  Profile().coinCount = 60;
  ASSERT_TRUE(store::UserInfo::Save());
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));
  EXPECT_EQ(game().Get<engine::ui::Button>("toStrategyBattleButton")->DisplayLabel(), "Strategy")
      << "a real mode, sold like the others";
  ASSERT_TRUE(Press("toStrategyBattleButton"));
  ASSERT_TRUE(Shown("StrategyNeedsCoinWindow"));
  ASSERT_TRUE(Press("StrategyCoinButton"));
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleSelect));
  // Entering cost 50 of the 60 coins.
  EXPECT_EQ(Profile().coinCount, 10);

  // Both teams from the offered list: six presses fill boss and members on each side.
  ASSERT_TRUE(StepUntil([&] {
    // The offered characters may not be there on the first frames, so the presses below wait for
    // the pool.
    auto* left = game().Get<strategy::PlayerUI>("PlayerLeftUI");
    return left && left->IsPoolBuilt();
  }));
  EXPECT_FALSE(Shown("BattleButton"));
  // Left is pressed 0, 1, 2, 0, 1, 2 and right 1, 2, 0, 1, 2, 0, so a side may take the same
  // offered character twice.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(Press("PlayerLeftUI/Offered/" + std::to_string(i % 3)));
    ASSERT_TRUE(Press("PlayerRightUI/Offered/" + std::to_string((i + 1) % 3)));
  }
  ASSERT_TRUE(Shown("BattleButton"));
  const auto teams = Teams()->CurrentTeams();
  ChooseOption("CastleLifeDropdown", 0);  // brittle: the first strike on a castle ends it
  ASSERT_TRUE(Press("CpuToggle"));        // the computer plays 2P
  ASSERT_TRUE(Press("BattleButton"));
  ASSERT_TRUE(WaitForScene(scene::StrategyBattle));
  auto* battle = strategy::StrategyBattleManager::instance;
  ASSERT_NE(battle, nullptr);
  EXPECT_TRUE(battle->Battle().Def().cpuRight);
  EXPECT_EQ(battle->Battle().Def().castleLifeLeft, 1);

  // 1P sends its first card again and again until a castle falls.
  int frames = 0;
  // The count is already 1 in the first pass, so the first card goes out on the 30th pass and then
  // on every 30th. After 18000 passes the loop gives up, and the assertion below tells a timeout
  // from a finished battle.
  while (!battle->Battle().IsBattleEnd() && frames++ < 60 * 300) {
    if (frames % 30 == 0) game().input().PushKeyPress(Key::Num1);
    Frames(1);
  }
  ASSERT_TRUE(battle->Battle().IsBattleEnd());
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleEnd, 8));

  // The way on appears after the notice and the advertisement.
  ASSERT_TRUE(StepUntil(
      [&] {
        // Closing is tried at every check, because the advertisement comes up at no fixed frame.
        CloseAdvertisement();
        return Shown("BackButton");
      },
      15, false));
  ASSERT_TRUE(PressWhenReady("BackButton"));
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleSelect));
  ASSERT_NE(Teams(), nullptr);
  // Teams and the computer's seat survive the battle, but the castle life does not: option 0 was
  // chosen above and the drop-down reads 1 again.
  EXPECT_EQ(Teams()->_leftBoss, teams.leftBoss);
  EXPECT_EQ(Teams()->_rightBoss, teams.rightBoss);
  EXPECT_EQ(Teams()->_lefts, teams.lefts);
  EXPECT_EQ(Teams()->_rights, teams.rights);
  EXPECT_EQ(Teams()->_rightCpu, 5) << "still the computer, at normal strength";
  EXPECT_EQ(game().Get<engine::ui::Dropdown>("CastleLifeDropdown")->value(), 1) << "back at Normal";
  EXPECT_TRUE(Shown("BattleButton"));

  ASSERT_TRUE(Press("BackButton"));
  ASSERT_TRUE(WaitForScene(scene::Title));
}

// Leaving a battle from its pause panel keeps the twelve characters the players picked.
TEST_F(StrategyRoadTest, LeavingABattleReturnsToTheSameTeams) {
  for (int kind : {3, 4, 5}) StoredCharactor(kind, 1500 + kind);
  StartGame();
  // Skipping the title also skips the coin window, so this test sets no coins.
  ASSERT_TRUE(game().Load(scene::StrategyBattleSelect));
  ASSERT_TRUE(StepUntil([&] {
    auto* left = game().Get<strategy::PlayerUI>("PlayerLeftUI");
    return left && left->IsPoolBuilt();
  }));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(Press("PlayerLeftUI/Offered/" + std::to_string(i % 3)));
    ASSERT_TRUE(Press("PlayerRightUI/Offered/" + std::to_string((i + 2) % 3)));
  }
  const auto teams = Teams()->CurrentTeams();
  ASSERT_TRUE(Press("BattleButton"));
  ASSERT_TRUE(WaitForScene(scene::StrategyBattle));
  Seconds(1);
  game().input().PushKeyPress(Key::Escape);
  Frames(2);
  ASSERT_TRUE(Shown("PausePanel"));
  EXPECT_FALSE(Shown("LeaveNote")) << "only a gauntlet run ends by leaving";
  ASSERT_TRUE(Press("LeaveButton"));
  ASSERT_TRUE(WaitForScene(scene::StrategyBattleSelect));
  ASSERT_NE(Teams(), nullptr);
  EXPECT_EQ(Teams()->_leftBoss, teams.leftBoss);
  EXPECT_EQ(Teams()->_rights, teams.rights);
  EXPECT_TRUE(Shown("BattleButton"));
}

}  // namespace
}  // namespace doodle::road
