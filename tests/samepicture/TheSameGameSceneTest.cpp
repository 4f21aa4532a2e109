#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Const.h"
#include "engine/SceneTest.h"
#include "engine/ui/Text.h"
#include "samepicture/PlayerArea.h"
#include "samepicture/TheSameInput.h"
#include "samepicture/TheSameScenes.h"

namespace doodle::samepicture {
namespace {

using Rules = TheSameGameRules;

core::CharactorPtr Copy(int kind, const std::string& id) {
  auto c = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(kind));
  c->id = id;
  return c;
}

std::vector<core::CharactorPtr> Copies(int first, int count, const std::string& prefix) {
  std::vector<core::CharactorPtr> charas;
  for (int i = 0; i < count; ++i) charas.push_back(Copy(first + i, prefix + std::to_string(i)));
  return charas;
}

// The game scene on its own, with a given pool and a record of where it leads.
class TheSameGameSceneTest : public ::testing::Test {
 protected:
  void Open(int online, int local) {
    TheSameGameHooks hooks;
    hooks.onlineCharas = [online] { return Copies(0, online, "online"); };
    hooks.localCharas = [local]() -> Result<std::vector<core::CharactorPtr>> { return Copies(12, local, "local"); };
    hooks.goToTheSameTitle = [this] { ++leftForTitle_; };
    hooks.rulesRandom = &random_;
    hooks.shuffleSeed = 4;
    hooks.openingSeconds = 1;
    test_.Register("TheSameGame", [hooks](engine::SceneContext& c) { BuildTheSameGameScene(c, hooks); });
    ASSERT_TRUE(test_.Load("TheSameGame"));
    manager_ = test_.engine().FindComponent<TheSameGameManager>();
    ASSERT_NE(manager_, nullptr);
  }
  const Rules& R() const { return *manager_->Rules(); }
  void ToCollecting() {
    for (int i = 0; i < 600 && R().GetPhase() == Rules::Phase::Opening; ++i) test_.Step();
    ASSERT_EQ(R().GetPhase(), Rules::Phase::Collecting);
  }
  int SlotOf(int area, bool atari) const {
    const auto& pictures = R().GetArea(area).pictures;
    for (size_t i = 0; i < pictures.size(); ++i)
      if (pictures[i].atari == atari) return static_cast<int>(i);
    return -1;
  }
  engine::Key KeyOf(int area, int slot) const {
    for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
      auto target = TheSameInput::KeyTarget(static_cast<engine::Key>(k));
      if (target && target->area == area && target->slot == slot) return static_cast<engine::Key>(k);
    }
    return engine::Key::Unknown;
  }
  engine::Vec2 CentreOf(int area, int slot) {
    return test_.Find("Area" + std::to_string(area + 1) + "Picture" + std::to_string(slot + 1))->WorldRect().Center();
  }
  bool Shown(const std::string& name) {
    engine::Node* node = test_.Find(name);
    return node && node->activeInHierarchy();
  }
  int Effects(const std::string& name) const {
    return static_cast<int>(std::count(test_.audio.effects.begin(), test_.audio.effects.end(), name));
  }

  engine::SceneTest test_;
  engine::Random random_{31};
  TheSameGameManager* manager_ = nullptr;
  int leftForTitle_ = 0;
};

// Keys, a finger and a controller: a miss locks only its area for five seconds, the first of two
// hits in one frame (by time) wins and ends the other lock, and after the time runs out the won
// characters fight to a result whose next button leads back.
TEST_F(TheSameGameSceneTest, FourPlayersOnKeysTouchAndAControllerPlayToTheResult) {
  Open(11, 11);
  EXPECT_EQ(manager_->AllCharactors().size(), 22u);
  test_.input().PushControllerAdded(42);
  ToCollecting();
  EXPECT_TRUE(manager_->Devices().HasController(0)) << "the first controller plays the first area";
  auto* label = test_.Get<engine::ui::Text>("Area1Picture1KeyLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->DisplayText(), "LB");
  EXPECT_EQ(test_.Get<engine::ui::Text>("Area2Picture4KeyLabel")->DisplayText(), "F");

  // 2P misses by key: locked, and its hit is ignored while the lock lasts.
  test_.input().PushKeyDown(KeyOf(1, SlotOf(1, false)));
  test_.Step();
  EXPECT_TRUE(Shown("Area2HazureDisp"));
  EXPECT_EQ(Effects("miss"), 1);
  test_.StepSeconds(2);
  test_.input().PushKeyDown(KeyOf(1, SlotOf(1, true)));
  test_.Step();
  EXPECT_TRUE(R().GetArea(1).won.empty());
  EXPECT_TRUE(Shown("Area2HazureDisp"));

  // 3P's finger and 1P's controller hit in one frame; the controller pressed first.
  const engine::ControllerButton buttons[] = {engine::ControllerButton::LeftShoulder,
                                              engine::ControllerButton::Y,
                                              engine::ControllerButton::RightShoulder,
                                              engine::ControllerButton::X,
                                              engine::ControllerButton::A,
                                              engine::ControllerButton::B};
  const engine::Vec2 finger = CentreOf(2, SlotOf(2, true));
  test_.input().PushPointerDown(1, finger.x, finger.y, 10.5);
  test_.input().PushControllerButtonDown(42, buttons[SlotOf(0, true)], 10.4);
  test_.Step();
  test_.input().PushPointerUp(1, finger.x, finger.y);
  EXPECT_EQ(R().GetArea(0).won.size(), 1u) << "the controller's earlier press wins";
  EXPECT_TRUE(R().GetArea(2).won.empty());
  EXPECT_FALSE(Shown("Area2HazureDisp")) << "another area's hit ends the lock";
  EXPECT_TRUE(Shown("Area1AtariDisp"));
  EXPECT_TRUE(Shown("Area4OtherAtariDisp"));
  EXPECT_GE(Effects("atari"), 1);

  // Next round, 4P on the numpad.
  test_.StepSeconds(3.1);
  test_.input().PushKeyDown(KeyOf(3, SlotOf(3, true)));
  test_.Step();
  EXPECT_EQ(R().GetArea(3).won.size(), 1u);

  // The clock runs out with wins on the board: the notice, then the battle on screen.
  for (int i = 0; i < 60 * 60 && R().GetPhase() == Rules::Phase::Collecting; ++i) test_.Step();
  ASSERT_EQ(R().GetPhase(), Rules::Phase::NextBattle);
  EXPECT_TRUE(Shown("Area1nextBattleDisp"));
  EXPECT_GE(Effects("countdown"), 11);
  for (int i = 0; i < 60 * 600 && R().GetPhase() != Rules::Phase::Result; ++i) test_.Step();
  ASSERT_EQ(R().GetPhase(), Rules::Phase::Result);
  const int winner = R().Winner();
  ASSERT_TRUE(winner == 0 || winner == 3);
  EXPECT_FALSE(R().Battle()->EndedByBound());
  EXPECT_GE(Effects("hit"), 1) << "the fight was played on screen";
  for (int area = 0; area < 4; ++area) {
    const std::string p = "Area" + std::to_string(area + 1);
    EXPECT_EQ(Shown(p + "ResultWinDisp"), area == winner) << p;
    EXPECT_EQ(Shown(p + "ResultLoseDisp"), area != winner) << p;
  }
  const int loser = winner == 0 ? 1 : 0;
  EXPECT_EQ(test_.Get<engine::ui::Text>("Area" + std::to_string(loser + 1) + "ResultLoseDispText")->DisplayText(),
            std::to_string(winner + 1) + "P Win");
  ASSERT_TRUE(test_.Tap("Area" + std::to_string(loser + 1) + "ResultLoseDispNextButton"));
  EXPECT_EQ(leftForTitle_, 1);
}

// Esc once had no effect here: the only way out was to finish a whole game.
TEST_F(TheSameGameSceneTest, EscapePausesTheBoardUntilThePlayersKeepPlayingOrLeave) {
  Open(11, 11);
  EXPECT_FALSE(Shown("PauseButton")) << "not over the opening card";
  ToCollecting();
  ASSERT_TRUE(Shown("PauseButton"));
  test_.PressKey(engine::Key::Escape);
  test_.Step();
  ASSERT_TRUE(Shown("Paused"));
  const float remaining = R().GetTimer().RemainSeconds();
  const engine::Node* focused = test_.engine().focus().Focused();
  EXPECT_EQ(focused ? focused->name() : "", "PauseKeepPlayingButton");
  test_.input().PushKeyDown(KeyOf(0, SlotOf(0, true)));
  test_.StepSeconds(3);
  EXPECT_EQ(R().GetTimer().RemainSeconds(), remaining) << "the clock stops";
  EXPECT_TRUE(R().GetArea(0).won.empty()) << "and so do the players";

  test_.PressKey(engine::Key::Escape);
  test_.Step();
  EXPECT_FALSE(Shown("Paused"));
  test_.StepSeconds(1);
  EXPECT_LT(R().GetTimer().RemainSeconds(), remaining);
  EXPECT_EQ(leftForTitle_, 0);

  ASSERT_TRUE(test_.Press("PauseButton"));
  ASSERT_TRUE(Shown("Paused"));
  ASSERT_TRUE(test_.Press("PauseLeaveButton"));
  EXPECT_EQ(leftForTitle_, 1);
}

// Nobody wins in 30 seconds: the board waits at 0 with 1 on the countdown; the next hit ends it,
// that area fights alone and wins at once, and the pending deal never lands on the battle.
TEST_F(TheSameGameSceneTest, ATimeOutWaitsForTheFirstHitAndThatAreaWinsAlone) {
  Open(11, 11);
  ToCollecting();
  test_.StepSeconds(32);
  EXPECT_EQ(R().GetPhase(), Rules::Phase::Collecting);
  EXPECT_EQ(test_.Get<engine::ui::Text>("Area3countDownText")->DisplayText(), "1");
  EXPECT_TRUE(Shown("Overtime")) << "the board says why it still waits";
  const engine::Vec2 finger = CentreOf(2, SlotOf(2, true));
  test_.input().PushPointerDown(1, finger.x, finger.y);
  test_.Step();
  EXPECT_TRUE(R().IsCollectingOver());
  EXPECT_FALSE(Shown("Overtime"));
  const int rounds = R().RoundCount();
  for (int i = 0; i < 60 * 10 && R().GetPhase() != Rules::Phase::Result; ++i) test_.Step();
  ASSERT_EQ(R().GetPhase(), Rules::Phase::Result);
  EXPECT_EQ(R().RoundCount(), rounds);
  EXPECT_EQ(R().Winner(), 2);
  EXPECT_TRUE(Shown("Area3ResultWinDisp"));
  EXPECT_EQ(test_.Find("Area3Survivors")->children().size(), 1u) << "the winner's card shows who is left";
  EXPECT_TRUE(Shown("Area1LoseDisp"));
  // Keys alone go on from here: the winner's Next has the focus.
  const engine::Node* focused = test_.engine().focus().Focused();
  EXPECT_EQ(focused ? focused->name() : "", "Area3ResultWinDispNextButton");
  test_.PressKey(engine::Key::Return);
  test_.Step();
  EXPECT_EQ(leftForTitle_, 1);
}

// Four to six fighters once stood in two rows of 3× pictures that ran 44 px past their area.
TEST_F(TheSameGameSceneTest, FightersFitTheirAreaAtWholeScalesWithoutOverlapping) {
  Open(11, 11);
  const engine::Vec2 space = test_.Find("Area1BattleCharas")->size;
  for (size_t count : {1u, 3u, 4u, 6u, 8u, 9u, 12u, 21u}) {
    const auto rects = PlayerArea::FighterRects(count, space);
    ASSERT_EQ(rects.size(), count);
    for (size_t i = 0; i < count; ++i) {
      const engine::Rect& r = rects[i];
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.Right() <= space.x && r.Bottom() <= space.y) << count << " #" << i;
      const float picture = r.width - 20;
      EXPECT_TRUE(picture == 50 || picture == 100 || picture == 150) << count << ": " << picture;
      for (size_t j = 0; j < i; ++j) {
        const engine::Rect& o = rects[j];
        EXPECT_FALSE(r.x < o.Right() && o.x < r.Right() && r.y < o.Bottom() && o.y < r.Bottom())
            << count << ": #" << i << " on #" << j;
      }
    }
  }
  EXPECT_EQ(PlayerArea::FighterRects(3, space)[0].width, 170) << "a few fighters stay big";
}

TEST_F(TheSameGameSceneTest, APoolTooSmallSaysSoAndGoesBack) {
  Open(5, 5);
  EXPECT_EQ(manager_->Rules(), nullptr);
  EXPECT_TRUE(Shown("CannotStart"));
  EXPECT_NE(manager_->SetupError().find("10 different"), std::string::npos) << manager_->SetupError();
  test_.StepSeconds(TheSameGameManager::kBackToTitleSeconds + 0.1);
  EXPECT_EQ(leftForTitle_, 1);
}

}  // namespace
}  // namespace doodle::samepicture
