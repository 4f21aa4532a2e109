/*
 * Checks how RivalFetch gathers six rivals from a store that may repeat, break, fail or stay
 * silent. ScriptedStore holds back each request until the test answers it; the answer is then
 * posted to a MainThreadQueue and takes effect only when the test drains that queue. Result and
 * number of calls land in the fixture, so a test can see when the fetch finished and that it did
 * so once. Time is passed in by hand, so the timeout needs no waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/MainThreadQueue.h"
#include "strategy/online/GauntletFixtures.h"
#include "strategy/online/RivalFetch.h"

namespace doodle::strategy::online {
namespace {

using Charactors = RivalFetch::Charactors;
using testing::Fetched;
using testing::Ids;

// The time at which each fetch starts, in ticks. The timeout test gives its times as offsets from
// it.
constexpr int64_t kStart = 638'000'000'000'000'000;

// A store that answers each request with the next prepared answer, when the test says so.
struct ScriptedStore {
  std::vector<Result<Charactors>> answers;
  // The count of each request in order, which shows how many rivals were still needed at that
  // point.
  std::vector<int> asked;
  std::vector<std::function<void(Result<Charactors>)>> waiting;

  RivalFetch::FetchRandom Fetch() {
    return [this](int count, std::function<void(Result<Charactors>)> done) {
      asked.push_back(count);
      waiting.push_back(std::move(done));
    };
  }
  // Answers the oldest waiting request.
  void Answer() {
    ASSERT_FALSE(waiting.empty());
    // Taken out of the list before it is called, so a call that adds another request cannot move
    // or erase it while it runs.
    auto done = std::move(waiting.front());
    waiting.erase(waiting.begin());
    // A store that has run out of prepared answers replies with an empty list, not with an error.
    // A test therefore prepares only the answers that matter.
    Result<Charactors> answer = answers.empty() ? Result<Charactors>(Charactors{}) : std::move(answers.front());
    if (!answers.empty()) answers.erase(answers.begin());
    done(std::move(answer));
  }
};

class RivalFetchTest : public ::testing::Test {
 protected:
  RivalFetch::Post Post() {
    // Only a weak reference goes into the callback. An action posted after the queue is gone is
    // dropped, and the store's thread cannot keep the queue alive.
    std::weak_ptr<engine::MainThreadQueue> weak = queue_;
    return [weak](std::function<void()> action) {
      if (auto queue = weak.lock()) queue->Post(std::move(action));
    };
  }
  void Begin(RivalFetch& fetch, std::set<std::string> excluded = {}) {
    fetch.Start(std::move(excluded), kStart, [this](Result<RivalFetch::Rivals> r) {
      ++calls_;
      result_.emplace(std::move(r));
    });
  }
  // Every answer waits for the main thread's next drain.
  void AnswerAll(ScriptedStore& store) {
    // A drain may make the fetch send its next request, so this goes on until a drain leaves none
    // waiting.
    while (!store.waiting.empty()) {
      store.Answer();
      queue_->Drain();
    }
  }

  std::shared_ptr<engine::MainThreadQueue> queue_ = std::make_shared<engine::MainThreadQueue>();
  std::optional<Result<RivalFetch::Rivals>> result_;
  int calls_ = 0;
};

TEST_F(RivalFetchTest, SixGoodRecordsAreTheRivalsInOneRequest) {
  ScriptedStore store;
  Charactors six;
  for (int i = 0; i < 6; ++i) six.push_back(Fetched(1 + i));
  store.answers.push_back(six);
  RivalFetch fetch(store.Fetch(), Post());
  Begin(fetch);
  store.Answer();
  EXPECT_FALSE(result_) << "the answer waits for the main thread";
  queue_->Drain();
  ASSERT_TRUE(result_ && *result_);
  EXPECT_EQ(Ids((*result_)->charactors), Ids(six));
  EXPECT_EQ((*result_)->samples, 0);
  EXPECT_TRUE((*result_)->charactors[0]->IsInited());
  EXPECT_EQ(store.asked, std::vector<int>{6});
  EXPECT_FALSE(fetch.IsRunning());
}

// The first answer yields only good: its repeat, the excluded own character, the two with unusable
// points and the null are dropped, so 5 are still needed. The second adds second, which leaves 4;
// twin is refused although its id differs. Three empty answers follow, the prepared one and two
// from the drained script, and then 4 samples complete the six.
TEST_F(RivalFetchTest, RepeatsTwinsOwnAndBrokenRecordsAreAskedForAgainThenFilledWithSamples) {
  auto good = Fetched(2, "good");
  auto own = Fetched(3, "own");
  auto noHitPoints = Fetched(4, "noHitPoints");
  noHitPoints->maxHitPoint = 0;
  auto noSpeed = Fetched(4, "noSpeed");
  noSpeed->maxSpeedPoint = -1;
  auto badPicture = Fetched(5, "badPicture");
  badPicture->base64image = "bm90IGEgcGljdHVyZQ==";
  auto second = Fetched(6, "second");
  // The same drawing entered again under another id.
  auto twin = Fetched(2, "good");

  ScriptedStore store;
  store.answers.push_back(Charactors{good, good, own, noHitPoints, noSpeed, nullptr});
  store.answers.push_back(Charactors{badPicture, second, good, twin});
  store.answers.push_back(Charactors{});
  RivalFetch fetch(store.Fetch(), Post());
  Begin(fetch, {own->id});
  AnswerAll(store);

  ASSERT_TRUE(result_ && *result_) << (result_ ? result_->message() : "no result");
  const auto& rivals = (*result_)->charactors;
  ASSERT_EQ(rivals.size(), 6u);
  EXPECT_EQ(rivals[0]->id, good->id);
  EXPECT_EQ(rivals[1]->id, second->id);
  EXPECT_EQ((*result_)->samples, 4);
  std::set<std::string> distinct;
  for (const auto& c : rivals) distinct.insert(c->id);
  EXPECT_EQ(distinct.size(), 6u);
  EXPECT_FALSE(distinct.contains(own->id));
  EXPECT_EQ(store.asked, (std::vector<int>{6, 5, 4, 4, 4}));
  EXPECT_EQ(calls_, 1);
}

// An error ends the fetch with the store's own message. Samples fill up only what a working store
// could not supply.
TEST_F(RivalFetchTest, AFailureOrNoAnswerFailsTheFetchAndALateAnswerIsDropped) {
  {
    ScriptedStore store;
    store.answers.push_back(Error{"no connection"});
    RivalFetch fetch(store.Fetch(), Post());
    Begin(fetch);
    AnswerAll(store);
    ASSERT_TRUE(result_);
    EXPECT_FALSE(*result_);
    EXPECT_EQ(result_->message(), "no connection");
  }
  // The second half uses the same fixture fields and must not see the first half's result.
  result_.reset();
  calls_ = 0;
  ScriptedStore store;
  RivalFetch fetch(store.Fetch(), Post());
  Begin(fetch);
  // Exactly at the limit the fetch is still running; a tenth of a second later it fails.
  fetch.Update(kStart + static_cast<int64_t>(RivalFetch::kTimeoutSeconds * engine::kTicksPerSecond));
  EXPECT_FALSE(result_) << "15 s is still in time";
  fetch.Update(kStart + static_cast<int64_t>((RivalFetch::kTimeoutSeconds + 0.1) * engine::kTicksPerSecond));
  ASSERT_TRUE(result_);
  EXPECT_FALSE(*result_);
  store.answers.push_back(Charactors{Fetched()});
  AnswerAll(store);
  // The request was still waiting in the store when the time ran out. Its answer must not report a
  // second result.
  EXPECT_EQ(calls_, 1);
}

// The callback outlives its fetch inside the store, so it has to notice that the fetch is gone
// before touching it.
TEST_F(RivalFetchTest, AnAnswerForAFetchThatIsGoneIsDropped) {
  ScriptedStore store;
  {
    RivalFetch fetch(store.Fetch(), Post());
    Begin(fetch);
  }
  store.answers.push_back(Charactors{Fetched()});
  AnswerAll(store);
  EXPECT_EQ(calls_, 0);

  // The screen, queue and all, is gone before the store answers from its thread.
  RivalFetch fetch(store.Fetch(), Post());
  Begin(fetch);
  // Here the fetch still exists but its queue does not, so the weak reference in Post finds
  // nothing and the answer goes nowhere.
  queue_.reset();
  std::thread worker([&] { store.Answer(); });
  // Joined before calls_ is read, so the check cannot run ahead of the answer.
  worker.join();
  EXPECT_EQ(calls_, 0);
}

}  // namespace
}  // namespace doodle::strategy::online
