/*
 * Puts the repository, the database and the leaderboard under load from many threads at once and
 * checks that no update is lost and no callback is missed or doubled. Hammer starts the threads,
 * counts the completions and returns after the last one, so the checks that follow see the final
 * state. Each case then compares the store with the total the calls must add up to. The suite runs
 * once per backend and skips a backend that is not available.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "store/RemoteLeaderboard.h"
#include "store/online/RemoteFixtures.h"

namespace doodle::store {
namespace {

using testing::Await;
using testing::MakeCharactor;

class OnlineConcurrency : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The harness is new for each case, so counts start from an empty store.
    h_ = std::make_unique<testing::RemoteHarness>(GetParam());
    if (!h_->database) GTEST_SKIP() << h_->backend->skipReason;
  }
  std::unique_ptr<testing::RemoteHarness> h_;
};

// Runs `perThread` calls from each of `threads` threads; every completion must arrive exactly once,
// never on the thread that asked.
template <class Call>
void Hammer(int threads, int perThread, Call call) {
  std::atomic<int> completions{0}, onCaller{0};
  std::promise<void> all;
  // Copied into the callbacks below, which compare with it after the count, when this frame may
  // already be gone.
  const int total = threads * perThread;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      auto me = std::this_thread::get_id();
      for (int i = 0; i < perThread; ++i)
        // Completions of two clients run in parallel: once the last one is counted, this frame
        // may be gone, so nothing here reads it after the count (total is a copy).
        call([&, me, total](Status s) {
          EXPECT_TRUE(s) << (s ? "" : s.message());
          // Has to come before the count: the last completion releases the waiting thread, which
          // then reads onCaller.
          if (std::this_thread::get_id() == me) ++onCaller;
          // Exactly one completion sees the count reach total, so the promise is set once even if
          // too many arrive.
          if (++completions == total) all.set_value();
        });
    });
  // Joining shows only that the calls were made; their completions may still be on the way, hence
  // the wait after it.
  for (auto& t : pool) t.join();
  ASSERT_EQ(all.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // Leaves time for a surplus completion to show up; it would push the count past total.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(completions.load(), total);
  EXPECT_EQ(onCaller.load(), 0);
}

TEST_P(OnlineConcurrency, LikesFromManyThreadsLoseNoIncrement) {
  auto c = MakeCharactor();
  Hammer(8, 25, [&](auto done) { h_->repository->IncrementUserRatingLikeToRemote(*c, done); });
  EXPECT_EQ(h_->Read("user-ratings/" + c->id + "/likeCount"), "200");
  // Each like queues one task for the main thread, and liked is filled when those tasks run, so
  // the drain comes before the check of its size.
  EXPECT_EQ(h_->mainThread->Drain(), 200u);
  EXPECT_EQ(h_->liked.size(), 200u);
}

TEST_P(OnlineConcurrency, ReportsFromManyThreadsWithdrawOnceAtomically) {
  auto c = MakeCharactor();
  h_->Put(*c);
  Hammer(8, 5, [&](auto done) { h_->repository->ReportCharactorToRemote(*c, done); });
  // 8 threads with 5 reports each make 40. The reports after the withdrawal still count, but they
  // must neither bring the record back nor change the withdrawn copy.
  EXPECT_EQ(h_->Read("report/" + c->id + "/reportCount"), "40");
  EXPECT_FALSE(h_->Read("charactors/" + c->id));
  EXPECT_EQ(h_->Read("reported-charactors/" + c->id), c->ToJson());
}

TEST_P(OnlineConcurrency, GenericTransactionsFromManyThreadsLoseNoUpdate) {
  auto path = testing::P("user-ratings/" + platform::NewGuid() + "/likeCount");
  Hammer(6, 20, [&](auto done) {
    h_->database->RunTransaction(
        path,
        [](const std::optional<std::string>& current) -> std::optional<std::string> {
          return std::to_string(current ? std::stoll(*current) + 1 : 1);
        },
        [done](Result<TransactionOutcome> r) { done(r ? Status{} : Status(r.error())); });
  });
  EXPECT_EQ(h_->Read(path.ToString()), "120");
}

TEST_P(OnlineConcurrency, OverlappingRandomFetchesEachCallBackOnce) {
  // Six stored characters are enough for each of the 40 fetches to return its full five.
  for (int i = 0; i < 6; ++i) h_->Put(*MakeCharactor());
  Hammer(4, 10, [&](auto done) {
    h_->repository->CallbackRandomCharactorsFromRemote(5, [done](auto r) {
      EXPECT_TRUE(r && r->size() == 5u);
      done(Status{});
    });
  });
}

// Reports race from many threads through two clients of one store; the board keeps each best.
TEST_P(OnlineConcurrency, ScoreReportsFromManyThreadsKeepTheBest) {
  std::shared_ptr<RealtimeDatabase> other = h_->backend->openAnother();
  const std::vector<std::string> players{platform::NewGuid(), platform::NewGuid(), platform::NewGuid()};
  std::atomic<int> next{0};
  Hammer(8, 30, [&](auto done) {
    // The atomic counter gives each report its own number from 0 to 239, whichever thread makes
    // it, so the expected result can be worked out again below.
    const int n = next++;
    const std::string& player = players[static_cast<size_t>(n) % players.size()];
    // Scores rise and fall, so a report that overwrote blindly would leave a lower one behind.
    const int32_t score = (n * 7919) % 1000;
    // Odd reports go through the second client and even ones through the first. Player 0 gets
    // numbers 0, 3 and 6 with scores 0, 757 and 514, so both clients write to the same record and
    // the best must survive a lower one.
    RemoteLeaderboard::Report(n % 2 ? other : h_->database, "race", {player, "r", score, n},
                              [done](Result<int32_t> best) { done(best ? Status{} : Status(best.error())); });
  });
  std::vector<int32_t> expected(players.size(), 0);
  // Repeats the same formula in order for 8 times 30 reports; the best score does not depend on
  // the order in which they really arrived.
  for (int n = 0; n < 240; ++n)
    expected[static_cast<size_t>(n) % players.size()] =
        std::max(expected[static_cast<size_t>(n) % players.size()], (n * 7919) % 1000);
  for (size_t i = 0; i < players.size(); ++i) {
    auto stored = h_->Read("leaderboards/race/" + players[i]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(RemoteLeaderboard::ParseRecord(players[i], *stored)->score, expected[i]);
  }
  // Many reports for one player must leave one index entry, so three players count as 3.
  EXPECT_EQ(*Await<Result<int64_t>>([&](auto done) {
               h_->database->Count(testing::P("leaderboards/race"), DatabaseQuery::OrderByChild("score"), done);
             }).value,
            3);
}

INSTANTIATE_TEST_SUITE_P(Backends, OnlineConcurrency, ::testing::Values("sqlite", "redis", "cluster"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace doodle::store
