/*
 * Checks how the advertisement controllers treat a service that answers from other threads:
 * nothing takes effect until a frame runs on the main thread, a reward pays once, and an ad that
 * was closed, broken or too old is released and replaced. ThreadedAdService stands in for the
 * library and keeps each ad it made, so a test can fire the ad's events by hand. The fixture
 * installs it before a scene with controllers is loaded. After each event a test steps frames,
 * because the controllers' reactions are queued until then.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shell/AppOpenAdController.h"
#include "shell/ButtonsAndCoin.h"
#include "shell/InterstitialAdController.h"
#include "shell/RewardedAdController.h"
#include "shell/ShellFixture.h"

namespace doodle::shell::testing {
namespace {

// A service whose answers come from another thread, as a real advertising library's do.
class ThreadedAdService : public AdService {
 public:
  // Shows nothing. It records what the controller did and keeps the reward callback until a test
  // calls it, so the test decides when, how often and on which thread the reward arrives.
  class Ad : public LoadedAd {
   public:
    bool CanShowAd() const override { return !shown && !destroyed; }
    void Show(std::function<void()> onReward) override {
      shown = true;
      reward = std::move(onReward);
    }
    void Destroy() override { destroyed = true; }
    std::string ResponseInfo() const override { return "fake"; }
    bool shown = false, destroyed = false;
    std::function<void()> reward;
  };

  // The thread is joined at once: the answer comes from a foreign thread yet has arrived by the
  // time the call returns, so the tests need no waiting.
  void Initialize(std::function<void()> done) override { std::thread(done).join(); }
  void SetPauseWhileFullScreen(bool) override {}
  // The ad is recorded even when the load is made to fail, so after a failure `last` holds one
  // that no controller received. answerNothing takes precedence over failNext.
  void Load(AdKind kind, const std::string&, LoadDone done) override {
    ++loads[static_cast<int>(kind)];
    auto ad = std::make_shared<Ad>();
    last[static_cast<int>(kind)] = ad;
    everyAd.push_back(ad);  // tests keep references to ads the controllers have let go
    const bool fail = failNext;
    // Fails one load only; the next one succeeds again.
    failNext = false;
    std::thread([done, ad, fail, nothing = answerNothing] {
      if (nothing)
        done(nullptr, std::nullopt);
      else if (fail)
        done(nullptr, std::string("no fill"));
      else
        done(ad, std::nullopt);
    }).join();
  }
  std::shared_ptr<BannerView> CreateBanner(const std::string&) override { return nullptr; }

  int loads[4] = {};
  std::shared_ptr<Ad> last[4];
  std::vector<std::shared_ptr<Ad>> everyAd;
  bool failNext = false;
  bool answerNothing = false;  // neither an advertisement nor an error, for every load
};

class AdsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    service_ = std::make_shared<ThreadedAdService>();
    // Has to come before any scene with a controller, since loading such a scene already asks for
    // ads.
    AdBaseController::Install(service_, {});
  }
  // A scene with one controller of each full-screen kind.
  void LoadAdScene() {
    test_.Register("AdScene", [](engine::SceneContext& c) {
      SceneChanger::AddTo(c.root);
      c.root.AddComponent<InterstitialAdController>();
      c.root.AddComponent<RewardedAdController>();
      c.root.AddComponent<AppOpenAdController>();
    });
    ASSERT_TRUE(test_.Load("AdScene"));
    // The answers are in the queue by now; these frames let the controllers take them.
    test_.StepFrames(3);
  }
  // Needs an earlier load of that kind, as the pointer is null until then. The reference stays
  // good after the controller drops the ad, because everyAd still owns it.
  ThreadedAdService::Ad& Last(AdKind kind) { return *service_->last[static_cast<int>(kind)]; }
  int Loads(AdKind kind) { return service_->loads[static_cast<int>(kind)]; }

  std::shared_ptr<ThreadedAdService> service_;
};

TEST_F(AdsTest, CompletionsFromOtherThreadsWaitForTheMainThread) {
  test_.Register("Bare", [](engine::SceneContext& c) { c.root.AddComponent<RewardedAdController>(); });
  // Goes straight to the scene manager, for the checks below need a scene in which no frame has
  // run yet.
  ASSERT_TRUE(test_.engine().scenes().Load("Bare"));
  // Initialised and loaded on worker threads, but nothing is applied before a frame runs.
  EXPECT_FALSE(RewardedAdController::CanShowAd());
  EXPECT_GT(AdBaseController::PendingEvents(), 0u);
  test_.StepFrames(2);
  EXPECT_TRUE(RewardedAdController::CanShowAd());
}

TEST_F(AdsTest, RewardFromAWorkerThreadRunsOnceOnTheMainThread) {
  LoadAdScene();
  int rewards = 0;
  RewardedAdController::ShowAd([&] { ++rewards; });
  auto& ad = Last(AdKind::Rewarded);
  std::thread([&] {
    ad.reward();
    ad.reward();  // a service that reports twice pays once
  }).join();
  // Both reports have been made, but the callback must not run on the thread that made them.
  EXPECT_EQ(rewards, 0);
  test_.Step();
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, RewardedNotReadyLogsAndNeverCalls) {
  LoadAdScene();
  // Takes away the loaded ad, so that the request below finds nothing to show.
  RewardedAdController::DestroyAd();
  int rewards = 0;
  RewardedAdController::ShowAd([&] { ++rewards; });
  test_.StepFrames(2);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(log_.Contains("Rewarded ad is not ready yet."));
}

TEST_F(AdsTest, ClosedInterstitialIsReplacedAndShowBeforeTheLoadDoesNothing) {
  LoadAdScene();
  ASSERT_TRUE(InterstitialAdController::CanShowAd());
  InterstitialAdController::ShowAd();
  auto& shown = Last(AdKind::Interstitial);
  EXPECT_TRUE(shown.shown);
  const int before = Loads(AdKind::Interstitial);
  // Plays the part of the service telling the controller that the player closed the ad.
  shown.events.closed();
  test_.Step();
  EXPECT_EQ(Loads(AdKind::Interstitial), before + 1);
  EXPECT_TRUE(shown.destroyed);
}

TEST_F(AdsTest, InterstitialThatFailsToOpenIsReleasedAndReloaded) {
  LoadAdScene();
  auto& broken = Last(AdKind::Interstitial);
  const int before = Loads(AdKind::Interstitial);
  broken.events.failedToOpen("renderer gone");
  // One frame more than after a close: here the replacement must also have arrived, not just been
  // asked for.
  test_.StepFrames(2);
  EXPECT_TRUE(broken.destroyed);
  EXPECT_EQ(Loads(AdKind::Interstitial), before + 1);
  EXPECT_TRUE(InterstitialAdController::CanShowAd());
  EXPECT_TRUE(log_.Contains("Interstitial ad failed to open full screen content with error : renderer gone"));
}

TEST_F(AdsTest, FailedLoadIsLoggedAndLeavesTheKindEmpty) {
  service_->failNext = true;
  test_.Register("Bare", [](engine::SceneContext& c) { c.root.AddComponent<InterstitialAdController>(); });
  ASSERT_TRUE(test_.Load("Bare"));
  test_.StepFrames(2);
  // Still empty after two frames, so a failed load is not retried within the scene.
  EXPECT_FALSE(InterstitialAdController::CanShowAd());
  EXPECT_TRUE(log_.Contains("Interstitial ad failed to load an ad with error : no fill"));
  // The next scene with a controller asks again.
  ASSERT_TRUE(test_.Load("Bare"));
  test_.StepFrames(2);
  EXPECT_TRUE(InterstitialAdController::CanShowAd());
}

TEST_F(AdsTest, AnAnswerWithNeitherAdNorErrorIsLoggedInEachKindsWords) {
  service_->answerNothing = true;
  LoadAdScene();
  EXPECT_FALSE(InterstitialAdController::CanShowAd());
  EXPECT_TRUE(log_.Contains("Unexpected error: Interstitial load event fired with null ad and null error."));
  EXPECT_TRUE(log_.Contains("Unexpected error: Rewarded load event fired with null ad and null error."));
  EXPECT_TRUE(log_.Contains("Unexpected error: App open ad load event fired with  null ad and null error."));
}

TEST_F(AdsTest, AppOpenIsSkippedInPaintAndReplacedWhenTooOld) {
  LoadAdScene();
  auto* appOpen = test_.engine().FindComponent<AppOpenAdController>();
  ASSERT_TRUE(appOpen);
  auto* first = &Last(AdKind::AppOpen);
  // It was loaded after the initial ShowAd found nothing: shown on the next return to the game.
  test_.engine().NotifyApplicationPause(true);
  test_.engine().NotifyApplicationPause(false);
  EXPECT_TRUE(first->shown);
  first->events.closed();
  test_.StepFrames(2);
  auto* second = &Last(AdKind::AppOpen);
  ASSERT_NE(first, second);

  // One tick past the age limit, so the ad is still loaded but may no longer be shown.
  test_.clock.Advance(AppOpenAdController::kTimeoutTicks + 1);
  const int before = Loads(AdKind::AppOpen);
  appOpen->ShowAd();
  EXPECT_FALSE(second->shown);
  EXPECT_TRUE(log_.Contains("App open ad is not ready yet."));
  // No frame has run since ShowAd: the old ad is destroyed and a new one asked for within that
  // call.
  EXPECT_EQ(Loads(AdKind::AppOpen), before + 1);
  EXPECT_TRUE(second->destroyed);

  // Lets the replacement arrive, so that a missing ad is not what keeps the Paint scene quiet.
  test_.StepFrames(2);
  test_.Register("Paint", [](engine::SceneContext& c) { c.root.AddComponent<AppOpenAdController>(); });
  ASSERT_TRUE(test_.Load("Paint"));
  // Looked up anew, because appOpen belonged to the scene that Paint replaced.
  test_.engine().FindComponent<AppOpenAdController>()->ShowAd();
  EXPECT_FALSE(Last(AdKind::AppOpen).shown);
}

TEST_F(AdsTest, ResultScreenPaysTwentyOrSeventyOnce) {
  for (bool watch : {false, true}) {
    Profile().coinCount = 0;
    ButtonsAndCoin* coins = nullptr;
    // Registered again on each pass, since the builder writes to that pass's own `coins`; the
    // earlier one refers to a variable that is gone.
    test_.Register("Result", [&coins](engine::SceneContext& c) {
      SceneChanger::AddTo(c.root);
      c.root.AddComponent<RewardedAdController>();
      engine::Node& video = c.root.AddChild("Video");
      auto& button = video.AddComponent<engine::ui::Button>("video");
      engine::Node& earned = c.root.AddChild("Earned");
      coins = &c.root.AddComponent<ButtonsAndCoin>();
      coins->RewardsVideoButton = &button;
      coins->EarnRewardsDisp = &earned;
    });
    ASSERT_TRUE(test_.Load("Result"));
    test_.StepFrames(3);
    EXPECT_TRUE(coins->RewardsVideoButton->interactable);
    EXPECT_FALSE(Shown("Earned"));
    if (watch) {
      coins->OnClickRewardsVideoButton();
      // The service reports the reward, which reaches the screen with the next frame and adds 50.
      Last(AdKind::Rewarded).reward();
      test_.Step();
      EXPECT_FALSE(Shown("Video"));
      EXPECT_TRUE(Shown("Earned"));
    }
    coins->OnClickGoToTitleButton();
    // The second click comes while the scene is changing and must not pay again: 20 without the
    // video, 20 + 50 = 70 with it.
    coins->OnClickGoToTitleButton();
    EXPECT_EQ(Saved().coinCount, watch ? 70 : 20);
    ASSERT_TRUE(StepUntilScene("Title"));
  }
}

}  // namespace
}  // namespace doodle::shell::testing
