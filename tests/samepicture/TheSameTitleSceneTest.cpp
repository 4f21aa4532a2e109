/*
 * Drives the title scene against vectors in memory. Open fills local_ and online_, wires hooks
 * that read them, replace online_ or count calls, and loads the scene; the tests then tap buttons
 * and read labels. A fetch runs in two halves: Fetch taps the video button and leaves the scene's
 * callback in answer_, then AnswerFromAThread runs that callback on a worker thread and steps
 * frames before anything is checked. Tests with a case table call Open once a case on the same
 * fixture, so counters and answer_ carry over unless a test resets them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/Const.h"
#include "engine/SceneTest.h"
#include "engine/ui/Text.h"
#include "platform/Guid.h"
#include "samepicture/TheSameScenes.h"

namespace doodle::samepicture {
namespace {

// Sample characters under new ids, named after where they came from.
std::vector<core::CharactorPtr> Copies(int count, const std::string& from) {
  std::vector<core::CharactorPtr> charas;
  for (int i = 0; i < count; ++i) {
    // The index wraps after 35, so Copies(50, ...) uses kinds 0 to 14 twice; the new id below
    // keeps such twins distinct.
    auto c = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(i % 35));
    c->id = platform::NewGuid();
    c->name = from + std::to_string(i);
    charas.push_back(std::move(c));
  }
  return charas;
}

class AlwaysReady final : public shell::RewardedAd {
 public:
  bool CanShowAd() const override { return true; }
  // The reward arrives inside the call itself, so a tap on the video button needs no waiting for
  // an ad to end.
  void ShowAd(std::function<void()> onRewarded) override { onRewarded(); }
};

// The title with stored characters in memory and a fetch the test answers by hand.
class TheSameTitleSceneTest : public ::testing::Test {
 protected:
  ~TheSameTitleSceneTest() override {
    // Destroying a std::thread that is still joinable terminates the whole test program.
    if (worker_.joinable()) worker_.join();
  }
  void Open(int local, int online) {
    local_ = Copies(local, "local");
    online_ = Copies(online, "online");
    TheSameTitleHooks hooks;
    // The vectors are read at each call, not when the hooks are made, so the scene sees what a
    // later store put into online_.
    hooks.localCharas = [this]() -> Result<std::vector<core::CharactorPtr>> { return local_; };
    hooks.onlineCharas = [this] { return online_; };
    hooks.storeOnlineCharas = [this](std::vector<core::CharactorPtr> fetched) -> Status {
      online_ = std::move(fetched);
      ++stores_;
      return {};
    };
    // Nothing is answered here. An answer_ that is set tells a test that the scene asked, and
    // asked_ tells for how many.
    hooks.fetchRandom = [this](int count, std::function<void(Result<std::vector<core::CharactorPtr>>)> done) {
      asked_ = count;
      answer_ = std::move(done);
    };
    hooks.rewarded = std::make_shared<AlwaysReady>();
    hooks.goToTheSameGame = [this] { ++played_; };
    hooks.showLoading = [this] { loading_ = true; };
    hooks.hideLoading = [this] { loading_ = false; };
    // The builder holds its own copy of the hooks, because the registration outlives this
    // function's local variable.
    test_.Register("TheSameTitle", [hooks](engine::SceneContext& c) { BuildTheSameTitleScene(c, hooks); });
    // A failed ASSERT leaves only Open, not the test that called it.
    ASSERT_TRUE(test_.Load("TheSameTitle"));
  }
  std::string Text(const std::string& name) {
    auto* text = test_.Get<engine::ui::Text>(name);
    // A missing label gives a text that no test expects, so the comparison fails with a readable
    // message instead of following a null pointer.
    return text ? std::string(text->DisplayText()) : "<none>";
  }
  bool Interactable(const std::string& name) { return test_.Get<engine::ui::Button>(name)->interactable; }
  std::string Split() { return Text("localCharaCountText") + "/" + Text("onlineCharaCountText"); }
  // Watches the video; the fetch is then waiting for the test's answer.
  void Fetch() {
    ASSERT_TRUE(test_.Tap("watchVideoButton"));
    test_.StepFrames(2);
    ASSERT_TRUE(answer_) << "no fetch asked for";
    EXPECT_TRUE(loading_);
  }
  // Answers from another thread, as the online store does.
  void AnswerFromAThread(Result<std::vector<core::CharactorPtr>> result) {
    // The lambda is mutable so that it can move the result out of its capture. The join comes
    // before the frames, so the callback has returned by the time the scene steps.
    worker_ = std::thread([this, result = std::move(result)]() mutable { answer_(std::move(result)); });
    worker_.join();
    test_.StepFrames(2);
  }

  engine::SceneTest test_;
  std::vector<core::CharactorPtr> local_, online_;
  std::function<void(Result<std::vector<core::CharactorPtr>>)> answer_;
  std::thread worker_;
  int asked_ = 0, stores_ = 0, played_ = 0;
  bool loading_ = false;
};

// The two halves add up to 44 in each case, so 50 own characters leave -6 for the online half.
// Play depends on the online characters really at hand, not only on the split: 10/34 is refused
// with none of them and allowed with 34.
TEST_F(TheSameTitleSceneTest, TheSplitAndThePlayRule) {
  struct Case {
    int local, online;
    std::string split;
    bool localUp, play;
  };
  const std::vector<Case> cases{
      {10, 0, "10/34", false, false},
      {10, 34, "10/34", false, true},
      {30, 20, "30/14", false, true},
      // Nothing fetched and many stored: the game's pool would be empty, so play waits.
      {50, 0, "50/-6", false, false},
      // Enough online ones for the split but a pool of 6 + 4 own ones.
      {4, 6, "4/40", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.split);
    Open(c.local, c.online);
    EXPECT_EQ(Split(), c.split);
    // The split opens with all the stored characters on the local side, so there is no further one
    // to add in these cases.
    EXPECT_EQ(Interactable("localCharaUpButton"), c.localUp);
    EXPECT_EQ(Interactable("playButton"), c.play);
  }
}

TEST_F(TheSameTitleSceneTest, MovingTheSplitAndPlaying) {
  Open(30, 20);
  ASSERT_TRUE(test_.Tap("onlineCharaUpButton"));
  EXPECT_EQ(Split(), "29/15");
  EXPECT_TRUE(Interactable("localCharaUpButton"));
  ASSERT_TRUE(test_.Tap("localCharaUpButton"));
  EXPECT_EQ(Split(), "30/14");
  // Seven taps turn 30/14 into 23/21, which asks for 21 online characters while 20 are at hand,
  // hence the hint's 1 more.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(test_.Tap("onlineCharaUpButton"));
  EXPECT_EQ(Split(), "23/21");
  EXPECT_FALSE(Interactable("playButton"));
  EXPECT_NE(Text("hintText").find("1 more"), std::string::npos) << Text("hintText");
  // One step back gives 24/20, which the 20 online characters just cover.
  ASSERT_TRUE(test_.Tap("localCharaUpButton"));
  ASSERT_TRUE(test_.Tap("playButton"));
  EXPECT_EQ(played_, 1);
}

// Fifty stored characters open at 50/-6 with a pool of none: the hint names the way to a game.
TEST_F(TheSameTitleSceneTest, WithManyOwnCharactersTheHintLeadsToAPlayableSplit) {
  Open(50, 0);
  EXPECT_EQ(Text("hintText"), "Make Online 6 or more with +1, then fetch them");
  // Tapped directly, because the Fetch helper insists that a request was made, and here there must
  // be none.
  ASSERT_TRUE(test_.Tap("watchVideoButton"));
  test_.StepFrames(2);
  EXPECT_FALSE(answer_) << "a split without online characters fetches nothing";
  EXPECT_EQ(Text("messageText"), "Nothing fetched: Online is 0 or less.");
  // Each tap moves one place: 50 - 12 = 38 and -6 + 12 = 6.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(test_.Tap("onlineCharaUpButton"));
  EXPECT_EQ(Split(), "38/6");
  EXPECT_EQ(Text("hintText"), "6 more online characters needed");
  Fetch();
  EXPECT_EQ(asked_, 6);
  AnswerFromAThread(Copies(6, "online"));
  EXPECT_TRUE(Interactable("playButton"));
}

TEST_F(TheSameTitleSceneTest, AFetchFromAnotherThreadReplacesTheOnlineCharacters) {
  Open(10, 3);
  Fetch();
  // The whole online half is asked for, not the 31 that are missing beside the 3 at hand, since
  // the answer replaces the old ones.
  EXPECT_EQ(asked_, 34);
  AnswerFromAThread(Copies(34, "fetched"));
  EXPECT_FALSE(loading_);
  EXPECT_EQ(stores_, 1);
  ASSERT_EQ(online_.size(), 34u);
  EXPECT_TRUE(online_[0]->IsInited());
  EXPECT_TRUE(Interactable("playButton"));
  EXPECT_NE(Text("messageText").find("34"), std::string::npos);
  // Nothing may have the focus; the empty name then fails the comparison without a null access.
  const engine::Node* focused = test_.engine().focus().Focused();
  EXPECT_EQ(focused ? focused->name() : "", "playButton") << "Return plays, not the greyed video button";
}

// A failed, late or short fetch, or one with records that cannot play, keeps what was there.
TEST_F(TheSameTitleSceneTest, AFetchThatFailsTimesOutOrComesShortKeepsTheOldOnes) {
  // Two of the 34 records are made unplayable, so 32 count, which is short of the 34 asked for.
  auto bad = Copies(34, "bad");
  bad[5]->maxSpeedPoint = 0;
  bad[9]->dodgeRate = 100;
  struct Case {
    const char* what;
    std::optional<Result<std::vector<core::CharactorPtr>>> answer;  // none: never answers
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back({"fails", Result<std::vector<core::CharactorPtr>>(Error{"offline"}), "failed"});
  cases.push_back({"short", Result<std::vector<core::CharactorPtr>>(Copies(20, "few")), "Only 20 of 34"});
  cases.push_back({"bad records", Result<std::vector<core::CharactorPtr>>(bad), "Only 32 of 34"});
  cases.push_back({"never answers", std::nullopt, "in time"});
  // Not const, because the answer is moved out of its case.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(10, 3);
    // This copies the pointers, so the comparison below demands the very same characters in the
    // same order, not just equal ones.
    const auto before = online_;
    Fetch();
    if (c.answer) {
      AnswerFromAThread(std::move(*c.answer));
    } else {
      test_.StepSeconds(TheSameTitleManager::kFetchTimeoutSeconds + 0.5);
      // The test still holds the callback, so the late answer really runs and the scene has to
      // ignore it.
      AnswerFromAThread(Copies(34, "late"));  // too late: dropped
    }
    EXPECT_FALSE(loading_);
    // The counter is not reset between cases, so 0 here also covers the cases before.
    EXPECT_EQ(stores_, 0);
    EXPECT_EQ(online_, before);
    EXPECT_NE(Text("messageText").find(c.message), std::string::npos) << Text("messageText");
    EXPECT_EQ(Split(), "10/34");
    EXPECT_TRUE(Interactable("watchVideoButton")) << "another try is possible";
    // Without this, the check in Fetch would pass in the next case on the old callback, even if no
    // new fetch was asked for.
    answer_ = nullptr;
  }
}

}  // namespace
}  // namespace doodle::samepicture
