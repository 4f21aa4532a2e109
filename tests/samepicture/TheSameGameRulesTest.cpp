/*
 * Plays the game rules in simulated time, one Step of a sixtieth of a second after another, so no
 * test waits on a real clock. A game goes from the opening to collecting, where taps win
 * characters while the timer runs, then through a short notice and the battle to the result. Tests
 * move time with Seconds or ToCollecting, tap between steps, and read the state from the rules or
 * the Recorder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "samepicture/SamePictureFixtures.h"
#include "samepicture/TheSameGameRules.h"

namespace doodle::samepicture {
namespace {

using testing::Pool;
using Rules = TheSameGameRules;
constexpr float kFrame = 1.0f / 60.0f;

// Ends attacks and damage at once, so the battle never waits for an animation.
class Recorder final : public TheSameGamePresenter {
 public:
  void PlayAttack(size_t, size_t, bool, core::Continuation onStrike) override { onStrike(); }
  void PlayDamage(size_t, size_t, int32_t, bool, core::Continuation onEnd) override { onEnd(); }
  void OnAreaLost(int area) override { lost.push_back(area); }
  void OnBattleEnd(int) override {}
  void OnDeal() override { ++deals; }
  void OnCountDown(int number) override { countDowns.push_back(number); }
  int deals = 0;
  std::vector<int> countDowns;
  std::vector<int> lost;
};

class TheSameGameRulesTest : public ::testing::Test {
 protected:
  TheSameGameRulesTest() : rules_(Pool(20), recorder_, Rules::Options{&random_, &shuffle_, 1.0f}) {}

  void Seconds(float seconds) {
    // Adding 0.5 rounds to the nearest step count. 4.9 seconds is 294 steps, and without it a
    // quotient just under 294 would be cut to 293.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) rules_.Step(kFrame);
  }
  // The first deal has been made by the time this returns, so the slot helpers have pictures to
  // search.
  void ToCollecting() {
    while (rules_.GetPhase() == Rules::Phase::Opening) rules_.Step(kFrame);
  }
  int AtariSlot(int area) const {
    const auto& pictures = rules_.GetArea(area).pictures;
    for (size_t i = 0; i < pictures.size(); ++i)
      if (pictures[i].atari) return static_cast<int>(i);
    return -1;
  }
  // Slot 0 unless the atari is there, then slot 1. As an area holds the atari once, the chosen
  // slot is a miss.
  int MissSlot(int area) const { return AtariSlot(area) == 0 ? 1 : 0; }

  engine::Random random_{17};
  engine::Random shuffle_{18};
  Recorder recorder_;
  // Declared last because members are built in this order and destroyed in reverse: the generators
  // and the recorder must exist before the rules that point to them, and outlive them.
  Rules rules_;
};

TEST(TimerTest, TheCountDownQueueRunsAsTheSecondsRunOut) {
  Timer timer;
  std::vector<std::pair<int, float>> ran;
  std::deque<Timer::Action> queue;
  // n is captured by value, since each action runs long after the loop has moved on; the timer is
  // captured by reference to read the time at that later moment.
  for (int n = 11; n >= 1; --n) queue.push_back([&, n] { ran.emplace_back(n, timer.RemainSeconds()); });
  queue.push_back([&] { ran.emplace_back(0, timer.RemainSeconds()); });
  int pauses = 0, resumes = 0;
  timer.StartTimer(
      30, std::move(queue), [&] { ++pauses; }, [&] { ++resumes; });
  // Starting the timer calls the resume callback at once, before any Step.
  EXPECT_EQ(resumes, 1);
  for (int i = 0; i < 40 * 60; ++i) timer.Step(kFrame);
  ASSERT_EQ(ran.size(), 12u);
  for (size_t i = 0; i < ran.size(); ++i) {
    const float at = static_cast<float>(11 - static_cast<int>(i));
    EXPECT_EQ(ran[i].first, 11 - static_cast<int>(i));
    EXPECT_LE(ran[i].second, at);
    // Action n must run when the remaining time has reached n, and less than two frames later. For
    // n = 5 that is above about 4.967 and at most 5.
    EXPECT_GT(ran[i].second, at - 2 * kFrame);
  }
  EXPECT_TRUE(timer.IsEnd());
  EXPECT_EQ(timer.Fill(), 0);
  timer.Pause();
  // Running out and the Pause after it give one pause callback between them, not two.
  EXPECT_EQ(pauses, 1);
  EXPECT_FALSE(timer.IsRunning());
}

TEST_F(TheSameGameRulesTest, ATooSmallPoolIsRefused) {
  Recorder recorder;
  auto pool = Pool(10);
  // Makes 11 entries with 10 ids, so counting entries would wrongly accept the pool.
  pool.push_back(pool.front());
  EXPECT_THROW(Rules(pool, recorder, {}), std::invalid_argument);
}

TEST_F(TheSameGameRulesTest, AMissLocksTheAreaForFiveSecondsAndOnlyThatArea) {
  ToCollecting();
  ASSERT_EQ(rules_.GetPhase(), Rules::Phase::Collecting);
  EXPECT_EQ(recorder_.deals, 1);
  EXPECT_EQ(rules_.Tap(2, MissSlot(2)), Rules::TapOutcome::Hazure);
  EXPECT_EQ(rules_.GetArea(2).overlay, Rules::Overlay::Hazure);
  EXPECT_EQ(rules_.Tap(2, AtariSlot(2)), Rules::TapOutcome::Ignored) << "locked";
  Seconds(4.9f);
  EXPECT_EQ(rules_.Tap(2, AtariSlot(2)), Rules::TapOutcome::Ignored) << "still locked";
  // Brings the total to 5.1 seconds. The ignored taps must not renew the lock, or the area would
  // still be locked here.
  Seconds(0.2f);
  EXPECT_EQ(rules_.GetArea(2).overlay, Rules::Overlay::None);
  EXPECT_FALSE(rules_.GetArea(2).paused);
  EXPECT_NEAR(rules_.GetTimer().RemainSeconds(), 30 - 5.1f, 0.05f) << "a miss does not stop the clock";
  EXPECT_EQ(rules_.Tap(2, AtariSlot(2)), Rules::TapOutcome::Atari);
}

TEST_F(TheSameGameRulesTest, TwoAtariTapsInOneFrameGiveOneWinnerAndEndOtherLocks) {
  ToCollecting();
  ASSERT_EQ(rules_.Tap(3, MissSlot(3)), Rules::TapOutcome::Hazure);
  // Read from area 0 although area 1 wins: the areas share one atari record, so the pointers can
  // be compared.
  const core::CharactorPtr atari = rules_.GetArea(0).pictures[static_cast<size_t>(AtariSlot(0))].charactor;
  EXPECT_EQ(rules_.Tap(1, AtariSlot(1)), Rules::TapOutcome::Atari);
  // No Step lies between the two taps, so they fall in the same frame and the earlier call wins.
  EXPECT_EQ(rules_.Tap(0, AtariSlot(0)), Rules::TapOutcome::Ignored);
  EXPECT_EQ(rules_.GetArea(1).won, std::vector<core::CharactorPtr>{atari});
  EXPECT_TRUE(rules_.GetArea(0).won.empty());
  for (int area : {0, 2, 3}) {
    EXPECT_EQ(rules_.GetArea(area).overlay, Rules::Overlay::OthersAtari);
    EXPECT_EQ(rules_.GetArea(area).overlayCharactor, atari);
    EXPECT_EQ(rules_.GetArea(area).lockRemaining, 0) << "the miss lock ended at once";
  }
  EXPECT_FALSE(rules_.GetTimer().IsRunning());
  const float remain = rules_.GetTimer().RemainSeconds();
  // The next deal is due three seconds after a hit: not yet at 2.9, done at 3.1.
  Seconds(2.9f);
  EXPECT_EQ(recorder_.deals, 1);
  EXPECT_EQ(rules_.GetTimer().RemainSeconds(), remain) << "the clock stops while the hit is shown";
  Seconds(0.2f);
  EXPECT_EQ(recorder_.deals, 2);
  EXPECT_TRUE(rules_.GetTimer().IsRunning());
  for (int area = 0; area < 4; ++area) EXPECT_FALSE(rules_.GetArea(area).paused);
}

TEST_F(TheSameGameRulesTest, ATimeOutWithNobodyWinningWaitsForTheNextHitThenTheBattle) {
  ToCollecting();
  // One second past the 30 of the timer. With nothing won there is nobody to fight, so collecting
  // stays open until a hit.
  Seconds(31);
  EXPECT_TRUE(rules_.GetTimer().IsEnd());
  EXPECT_EQ(rules_.GetPhase(), Rules::Phase::Collecting);
  EXPECT_EQ(recorder_.countDowns.size(), 11u);
  EXPECT_EQ(rules_.GetArea(0).countDownText, "1");
  ASSERT_EQ(rules_.Tap(0, AtariSlot(0)), Rules::TapOutcome::Atari);
  rules_.Step(kFrame);
  EXPECT_EQ(rules_.GetPhase(), Rules::Phase::NextBattle);
  EXPECT_TRUE(rules_.IsCollectingOver());
  EXPECT_EQ(rules_.GetArea(0).countDownPart, Rules::CountDownPart::NextBattle);
  // The hit's pending deal never fires over the notice or the battle, and taps are ignored.
  const int deals = recorder_.deals;
  // Long enough for the three seconds after which a hit normally brings a new deal.
  Seconds(3.1f);
  EXPECT_EQ(recorder_.deals, deals);
  EXPECT_EQ(rules_.Tap(1, 0), Rules::TapOutcome::Ignored);
  Seconds(1.1f);
  ASSERT_EQ(rules_.GetPhase(), Rules::Phase::Result);
  EXPECT_EQ(rules_.Winner(), 0);
  // Area 0 alone has a character, so the other three are reported lost and it wins.
  EXPECT_EQ(recorder_.lost, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(rules_.GetArea(0).result, Rules::AreaResult::Win);
  EXPECT_EQ(rules_.GetArea(3).result, Rules::AreaResult::Lose);
}

TEST_F(TheSameGameRulesTest, AHitInTimeEndsTheBoardAtZeroAndTheBattleFollows) {
  ToCollecting();
  int hits = 0;
  for (int round = 0; round < 6; ++round) {
    if (rules_.GetPhase() != Rules::Phase::Collecting) break;
    const int area = round % 2 == 0 ? 1 : 2;
    if (rules_.Tap(area, AtariSlot(area)) == Rules::TapOutcome::Atari) ++hits;
    // The clock stands still for about three of these 3.1 seconds, so six rounds use up well under
    // one second of the 30.
    Seconds(3.1f);
  }
  // The loop can count six at most, so each of its taps must have hit.
  EXPECT_GE(hits, 6);
  // Uses up the remaining time. Unlike the time-out without a winner, characters have been won, so
  // collecting ends without another hit.
  Seconds(30);
  ASSERT_NE(rules_.GetPhase(), Rules::Phase::Collecting);
  EXPECT_TRUE(rules_.IsCollectingOver());
  for (int area = 0; area < 4; ++area) EXPECT_TRUE(rules_.GetArea(area).paused);
  while (rules_.GetPhase() != Rules::Phase::Result) rules_.Step(kFrame);
  // Hits alternated between areas 1 and 2, so no other area has fighters.
  EXPECT_TRUE(rules_.Winner() == 1 || rules_.Winner() == 2);
  ASSERT_NE(rules_.Battle(), nullptr);
  EXPECT_TRUE(rules_.Battle()->IsBattleEnd());
}

}  // namespace
}  // namespace doodle::samepicture
