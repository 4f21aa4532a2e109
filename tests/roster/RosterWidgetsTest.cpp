/*
 * Tests the roster's smaller parts on an empty scene: the page arithmetic, the like count behind a
 * rewarded video, the like and report buttons of the rating window, and the box that holds a
 * chosen character. Fakes keep the callbacks they are given, so the test decides whether an answer
 * comes before or after a press, a close or a destroy. Answers are often delivered from a thread
 * that is joined at once: the order stays fixed while the widget is still called from a foreign
 * thread. Frames are then stepped so that the widget can take the answer up.
 */
#include <atomic>
#include <thread>
#include <tuple>

#include "roster/LikeCountButton.h"
#include "roster/Pager.h"
#include "roster/RosterFixture.h"
#include "shell/CharactorSelectBox.h"
#include "shell/RateWindow.h"

namespace doodle::roster::testing {
namespace {
using shell::CharactorSelectBox;
using shell::RateWindow;
using shell::RateWindowServices;

// A rewarded video that the test watches to the end or closes early.
class FakeRewardedAd : public shell::RewardedAd {
 public:
  bool CanShowAd() const override { return loaded; }
  void ShowAd(std::function<void()> onRewarded) override { pending = std::move(onRewarded); }
  // Empties pending before running the reward, so one showing pays out at most once. Closing early
  // drops the reward without a call, and a further Finish finds nothing to run.
  void Finish(bool watchedToEnd) {
    auto reward = std::exchange(pending, {});
    // The reward arrives on the advertising thread.
    if (watchedToEnd && reward) std::thread(reward).join();
  }
  bool loaded = true;
  std::function<void()> pending;
};

class RosterWidgetsTest : public RosterTest {
 protected:
  // The widgets under test are created below this root, so it must be called before any of them.
  engine::Node& Bench() {
    EXPECT_TRUE(scene.Load("Bench"));
    return scene.engine().scenes().Find("Bench")->root();
  }
};

TEST_F(RosterWidgetsTest, PageCountIsNeverAnEmptyPage) {
  // Full tens add no page and a remainder adds one: 20 gives 2, 25 gives 3, 101 gives 11. No
  // entries still give 1.
  const std::pair<size_t, int> cases[] = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {25, 3}, {101, 11}};
  for (auto [entries, pages] : cases) EXPECT_EQ(Pager::PageCount(entries), pages) << entries;
  // page, entries → first, count
  const std::tuple<int, size_t, size_t, size_t> slices[] = {
      {1, 0, 0, 0}, {1, 7, 0, 7}, {2, 20, 10, 10}, {3, 25, 20, 5}, {4, 25, 30, 0}, {0, 5, 0, 5}, {-3, 5, 0, 5}};
  // Page 3 of 25 starts at (3 - 1) * 10 = 20 and holds the remaining 5. Pages below 1 are treated
  // as page 1, and a page past the end is empty.
  for (auto [page, entries, first, count] : slices) {
    const Pager::Slice shown = Pager::PageSlice(page, entries);
    EXPECT_EQ(shown.count, count) << page << " of " << entries;
    // With nothing to show, the start index has no meaning and is left unchecked.
    if (count > 0) {
      EXPECT_EQ(shown.first, first) << page << " of " << entries;
    }
  }
}

TEST_F(RosterWidgetsTest, LikesShowAtOnceWhenNoneElseAfterARewardedVideoWatchedToTheEnd) {
  engine::Node& root = Bench();
  auto ad = std::make_shared<FakeRewardedAd>();
  auto& none = LikeCountButton::Create(root, "None", {0, 0, 112, 64});
  auto& some = LikeCountButton::Create(root, "Some", {200, 0, 112, 64});
  none.rewardedAdController = some.rewardedAdController = ad;
  // Counts answer on a worker thread.
  none.Init([](LikeCountReceiver r) { std::thread([r] { r(0); }).join(); });
  // Holds the second button's receiver back, so that its state before the count arrives can be
  // checked.
  LikeCountReceiver later;
  some.Init([&](LikeCountReceiver r) { later = r; });
  scene.StepFrames(2);
  EXPECT_TRUE(Active("None/Count"));
  EXPECT_FALSE(Active("None/Show"));
  EXPECT_FALSE(Active("Some/Count"));
  EXPECT_FALSE(Interactable("Some/Show"));  // the count has not arrived

  std::thread([later] { later(7); }).join();
  scene.StepFrames(2);
  ASSERT_TRUE(Interactable("Some/Show"));
  ASSERT_TRUE(scene.Press("Some/Show"));
  ad->Finish(false);  // closed early
  scene.StepFrames(2);
  EXPECT_FALSE(Active("Some/Count"));

  // The same button must work again after a video closed early; otherwise one early close would
  // lock the count away.
  ASSERT_TRUE(scene.Press("Some/Show"));
  ad->Finish(true);
  scene.StepFrames(2);
  EXPECT_TRUE(Active("Some/Count"));
  EXPECT_EQ(TextOf("Some/Count"), "♥ 7");
  EXPECT_FALSE(Active("Some/Show"));
}

TEST_F(RosterWidgetsTest, LikeButtonWaitsForAVideoToBeAvailable) {
  engine::Node& root = Bench();
  auto ad = std::make_shared<FakeRewardedAd>();
  ad->loaded = false;
  auto& likes = LikeCountButton::Create(root, "Likes", {0, 0, 112, 64});
  likes.rewardedAdController = ad;
  // The count is delivered inside Init, so only the missing video can keep the button disabled.
  likes.Init([](LikeCountReceiver r) { r(3); });
  scene.StepFrames(2);
  EXPECT_FALSE(Interactable("Likes/Show"));
  ad->loaded = true;
  // Nothing tells the button that a video has loaded; it has to notice by itself within this
  // frame.
  scene.StepFrames(1);
  EXPECT_TRUE(Interactable("Likes/Show"));
}

// The receiver is kept in later and so outlives the widget it reports to; it must find out by
// itself that the widget is gone.
TEST_F(RosterWidgetsTest, CountForADestroyedButtonIsDropped) {
  engine::Node& root = Bench();
  auto& likes = LikeCountButton::Create(root, "Likes", {0, 0, 112, 64});
  LikeCountReceiver later;
  likes.Init([&](LikeCountReceiver r) { later = r; });
  likes.node().Destroy();
  scene.StepFrames(2);
  std::thread([later] { later(5); }).join();  // must not touch the freed widget
  scene.StepFrames(2);
}

// The online store's like and report calls, held until the test completes them.
struct HeldRemote {
  // The actions capture this, so the HeldRemote has to outlive every window that may still call
  // them.
  RateWindowServices Services() {
    RateWindowServices s;
    // Unlike like and report, the count is answered before the call returns, with the value likes
    // has at that moment.
    s.likeCount = [this](const core::CharactorPtr&, std::function<void(Result<int64_t>)> done) {
      std::thread([done, n = likes.load()] { done(int64_t{n}); }).join();
    };
    s.like = [this](const core::Charactor&, std::function<void(Status)> done) {
      // A second call would overwrite the kept completion; the counter is what reveals it.
      ++likeCalls;
      likeDone = done;
    };
    s.report = [this](const core::Charactor&, std::function<void(Status)> done) {
      ++reportCalls;
      reportDone = done;
    };
    // The profile lists say no throughout, so a button found disabled in a reopened window got
    // that from the pending or finished request.
    s.isLiked = [](const std::string&) { return false; };
    s.isReported = [](const std::string&) { return false; };
    return s;
  }
  std::atomic<int> likes{2};
  int likeCalls = 0, reportCalls = 0;
  std::function<void(Status)> likeDone, reportDone;
};

// The state of a like or report belongs to the character rather than to the window: closing the
// window and showing it again for the same character must not allow a second request.
TEST_F(RosterWidgetsTest, LikeAndReportArePendingFromThePressSoReopeningCannotRepeatThem) {
  engine::Node& root = Bench();
  HeldRemote remote;
  auto c = Chara("opponent");
  RateWindow::Show(root, c, remote.Services());
  scene.StepFrames(1);
  EXPECT_EQ(TextOf("RateWindow/LikeCount"), "♥ 2");
  ASSERT_TRUE(scene.Press("RateWindow/Like"));
  ASSERT_TRUE(scene.Press("RateWindow/Report"));
  ASSERT_TRUE(scene.Press("RateWindow/ConfirmReportYesButton"));
  EXPECT_FALSE(Interactable("RateWindow/Like"));
  ASSERT_TRUE(scene.Press("RateWindow/Close"));
  scene.StepFrames(1);
  EXPECT_EQ(scene.Find("RateWindow"), nullptr);

  // Reopened before the online store answered.
  RateWindow::Show(root, c, remote.Services());
  scene.StepFrames(1);
  EXPECT_FALSE(Interactable("RateWindow/Like"));
  EXPECT_FALSE(Interactable("RateWindow/Report"));
  scene.Get<engine::ui::Button>("RateWindow/Like")->interactable = true;  // even a forced press
  // Forcing interactable gets past the greyed button, so likeCalls staying at 1 shows that the
  // press handler refuses as well.
  ASSERT_TRUE(scene.Press("RateWindow/Like"));
  EXPECT_EQ(remote.likeCalls, 1);
  EXPECT_EQ(remote.reportCalls, 1);

  // The like succeeds (its window is gone: the completion is dropped); the report fails and may be
  // sent again later.
  remote.likes = 3;
  // One like and one report were sent, both from the first window, so these completions speak to a
  // window that is already closed.
  std::thread([&] { remote.likeDone(Status{}); }).join();
  std::thread([&] { remote.reportDone(Error{"transaction aborted"}); }).join();
  scene.StepFrames(2);
  ASSERT_TRUE(scene.Press("RateWindow/Close"));
  RateWindow::Show(root, c, remote.Services());
  scene.StepFrames(1);
  EXPECT_EQ(TextOf("RateWindow/LikeCount"), "♥ 3");
  // isLiked still answers false, so the button is disabled by the remembered success. The failed
  // report was released and may be pressed again.
  EXPECT_FALSE(Interactable("RateWindow/Like"));
  EXPECT_TRUE(Interactable("RateWindow/Report"));
}

TEST_F(RosterWidgetsTest, ReportAsksFirstAndThanksOnceTheStoreHasIt) {
  engine::Node& root = Bench();
  HeldRemote remote;
  RateWindow::Show(root, Chara("opponent"), remote.Services());
  scene.StepFrames(1);
  ASSERT_TRUE(scene.Press("RateWindow/Report"));
  EXPECT_TRUE(scene.Find("RateWindow/ConfirmReport")->activeSelf());
  scene.PressKey(engine::Key::Return);  // the focused answer is Cancel
  EXPECT_EQ(remote.reportCalls, 0);
  // Cancelling must leave no pending mark behind, or the report could not be sent afterwards.
  EXPECT_TRUE(Interactable("RateWindow/Report"));
  ASSERT_TRUE(scene.Press("RateWindow/Report"));
  ASSERT_TRUE(scene.Press("RateWindow/ConfirmReportYesButton"));
  EXPECT_EQ(remote.reportCalls, 1);
  // The thanks may appear only now: pressing Yes merely sends the report, and the store can still
  // refuse it.
  std::thread([&] { remote.reportDone(Status{}); }).join();
  scene.StepFrames(1);
  EXPECT_EQ(TextOf("RateWindow/ReportAnswer"), "Thank you for the report: we will look into it.");
  EXPECT_FALSE(Interactable("RateWindow/Report"));
}

TEST_F(RosterWidgetsTest, LikeInAnOpenWindowShowsTheNewCount) {
  engine::Node& root = Bench();
  HeldRemote remote;
  RateWindow::Show(root, Chara("fresh"), remote.Services());
  scene.StepFrames(1);
  ASSERT_TRUE(scene.Press("RateWindow/Like"));
  // Raised before the like completes, so that a count asked for on completion is already 3 instead
  // of the 2 first shown.
  remote.likes = 3;
  std::thread([&] { remote.likeDone(Status{}); }).join();
  scene.StepFrames(2);
  EXPECT_EQ(TextOf("RateWindow/LikeCount"), "♥ 3");
}

TEST_F(RosterWidgetsTest, ProfileListsDisableTheButtons) {
  engine::Node& root = Bench();
  HeldRemote remote;
  auto services = remote.Services();
  // Only the liked list is replaced; the report button staying enabled shows that the two lists
  // are read separately.
  services.isLiked = [](const std::string& id) { return id == "liked"; };
  RateWindow::Show(root, Chara("liked"), services);
  scene.StepFrames(1);
  EXPECT_FALSE(Interactable("RateWindow/Like"));
  EXPECT_TRUE(Interactable("RateWindow/Report"));
}

TEST_F(RosterWidgetsTest, SelectBoxShowsButtonsOrTheCharacterAndClears) {
  engine::Node& root = Bench();
  auto& box = CharactorSelectBox::Create(root, "Slot", {0, 0, 288, 352});
  std::vector<std::string> calls;
  // Builds an action that notes its name and the box's index, with -1 for a box without one;
  // "draw" on box 2 gives "draw2".
  auto record = [&](std::string what) {
    return [&calls, what](std::optional<int> i) { calls.push_back(what + std::to_string(i.value_or(-1))); };
  };
  box.Init(2, Chara("picked"), record("draw"), record("choose"), record("clear"));
  scene.StepFrames(1);
  EXPECT_TRUE(box.IsSelected());
  EXPECT_EQ(TextOf("Slot/Name"), "picked");
  EXPECT_FALSE(Active("Slot/Draw"));
  // The box empties itself and also tells its owner, hence "clear2" as the first recorded call.
  ASSERT_TRUE(scene.Press("Slot/Clear"));
  EXPECT_FALSE(box.IsSelected());
  EXPECT_TRUE(Active("Slot/Draw"));
  EXPECT_FALSE(Active("Slot/Image"));
  ASSERT_TRUE(scene.Press("Slot/Draw"));
  ASSERT_TRUE(scene.Press("Slot/Choose"));
  EXPECT_EQ(calls, (std::vector<std::string>{"clear2", "draw2", "choose2"}));

  int draws = 0;
  // Initialising again without an index replaces the earlier actions, and index() then answers
  // nullopt.
  box.Init([&] { ++draws; }, [] {});
  ASSERT_TRUE(scene.Press("Slot/Draw"));
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(box.index(), std::nullopt);
}

}  // namespace
}  // namespace doodle::roster::testing
