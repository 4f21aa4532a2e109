/*
 * Drives the time after a duel without any scene: the countdown to the interstitial and the video
 * that earns extra coins. The tests pass the time to Update by hand, so state can be checked at an
 * exact frame or tick. Start comes first; a click then leaves a callback with the fake ad, and
 * what that callback reports is paid by the next Update.
 */
#include "battle/rules/DuelAftermath.h"

#include <gtest/gtest.h>

#include <thread>

#include "battle/rules/HeadlessServices.h"
#include "engine/Clock.h"
#include "shell/CountingInterstitial.h"

namespace doodle::battle {
namespace {

constexpr int64_t kEnd = 638'500'000'000'000'000;

using shell::testing::CountingInterstitial;

class FakeRewarded final : public shell::RewardedAd {
 public:
  bool CanShowAd() const override { return ready; }
  void ShowAd(std::function<void()> onRewarded) override { pending = std::move(onRewarded); }
  bool ready = true;
  std::function<void()> pending;
};

struct Aftermath : ::testing::Test {
  DuelResult Result(bool offered) {
    DuelResult r;
    r.finishTicks = kEnd;
    r.rewardVideoOffered = offered;
    return r;
  }
  HeadlessServices services{kEnd};
  CountingInterstitial interstitial;
  FakeRewarded rewarded;
  // Built from the three members above, so it has to stay declared after them.
  DuelAftermath aftermath{services, interstitial, rewarded};
};

TEST_F(Aftermath, CountsDownSevenSecondsAndRequestsTheInterstitialOnce) {
  aftermath.Start(Result(true));
  std::vector<std::string> shown;
  int requestedAtFrame = -1;
  for (int frame = 0; frame < 60 * 10; ++frame) {
    // Multiplies before dividing, so no rounding error builds up over the frames: frame 90 falls
    // exactly one and a half seconds after the end.
    aftermath.Update(kEnd + frame * engine::kTicksPerSecond / 60);
    // Records the text just when it changes, which turns 600 frames into the eight values expected
    // below.
    if (shown.empty() || shown.back() != aftermath.CountdownText()) shown.push_back(aftermath.CountdownText());
    if (requestedAtFrame < 0 && interstitial.shown == 1) requestedAtFrame = frame;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(interstitial.shown, 1);
  EXPECT_EQ(requestedAtFrame, 7 * 60 + 1) << "one frame after the countdown reached 0";
  EXPECT_FALSE(aftermath.CountdownShown());
}

TEST_F(Aftermath, ARewardEarnedOnAnotherThreadIsPaidOnceOnTheMainThread) {
  aftermath.Start(Result(true));
  aftermath.Update(kEnd);
  EXPECT_TRUE(aftermath.RewardButtonShown());
  EXPECT_TRUE(aftermath.RewardButtonInteractable());
  aftermath.ClickRewardVideo();
  ASSERT_TRUE(rewarded.pending);
  // Calling back twice checks that payment follows the offer and not the number of reports.
  std::thread adThread([callback = rewarded.pending] {
    callback();
    callback();  // a service that reports twice
  });
  adThread.join();
  EXPECT_EQ(services.coins, 0) << "nothing changes off the main thread";
  aftermath.Update(kEnd + 1);
  EXPECT_EQ(services.coins, 50);
  EXPECT_EQ(services.saves, 1);
  EXPECT_FALSE(aftermath.RewardButtonShown());
  EXPECT_TRUE(aftermath.MoreCoinShown());
  // Once paid, another click must not open a second reward.
  aftermath.ClickRewardVideo();
  aftermath.Update(kEnd + 2);
  EXPECT_EQ(services.coins, 50);
}

TEST_F(Aftermath, AHiddenOrUnreadyRewardButtonOffersNothing) {
  aftermath.Start(Result(false));
  rewarded.ready = false;
  aftermath.Update(kEnd);
  EXPECT_FALSE(aftermath.RewardButtonShown());
  EXPECT_FALSE(aftermath.RewardButtonInteractable());
  aftermath.ClickRewardVideo();
  EXPECT_FALSE(rewarded.pending);
}

TEST_F(Aftermath, ALateRewardAfterTheSceneIsGoneIsDropped) {
  std::function<void()> late;
  {
    HeadlessServices s{kEnd};
    FakeRewarded r;
    DuelAftermath a{s, interstitial, r};
    a.Start(Result(true));
    a.ClickRewardVideo();
    // Copied out because the fake ad holding it dies with this block, together with the aftermath
    // it reports to.
    late = r.pending;
  }
  // There is nothing to compare afterwards: the test passes when the call returns normally.
  late();
  SUCCEED();
}

}  // namespace
}  // namespace doodle::battle
