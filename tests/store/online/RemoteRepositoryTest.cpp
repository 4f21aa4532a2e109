/*
 * Runs a RemoteRepository against several named backends and checks what its calls return, what
 * they leave in the database and on which thread refusals answer. Tests seed nodes directly with
 * Put, PutRate or a raw Set, broken ones included, then go through repo_ and wait in Await.
 * Records lie by id under charactors/ and rates/, report counts under report/ and withdrawn
 * characters under reported-charactors/. Likes and reports also queue profile bookkeeping, which
 * reaches the harness lists only when a test drains the main thread queue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/Random.h"
#include "store/RemoteTreeLayout.h"
#include "store/online/RemoteFixtures.h"

namespace doodle::store {
namespace {

using testing::Await;
using testing::MakeCharactor;
using testing::RemoteHarness;

class RemoteRepositoryConformance : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    h_ = std::make_unique<RemoteHarness>(GetParam());
    if (!h_->database) GTEST_SKIP() << h_->backend->skipReason;
    // Borrowed from h_, which owns it; stays null when the test is skipped.
    repo_ = h_->repository.get();
  }

  // The rank is the count of stored ratings at or above rate, so it can be 0, and a rating that is
  // itself stored counts too.
  int32_t Rank(int32_t rate) {
    return *Await<Result<int32_t>>([&](auto done) { repo_->CallbackRankFromRemote(rate, done); }).value;
  }
  std::vector<core::CharactorPtr> Random(int n) {
    auto r = Await<Result<std::vector<core::CharactorPtr>>>(
        [&](auto done) { repo_->CallbackRandomCharactorsFromRemote(n, done); });
    EXPECT_TRUE(r.value) << (r.value ? "" : r.value.message());
    // A failure is recorded without ending the test, and the empty list spares callers from
    // dereferencing a failed Result.
    return r.value ? *r.value : std::vector<core::CharactorPtr>{};
  }
  NearRateOpponent Near(const std::string& id, int32_t rate) {
    auto r =
        Await<Result<NearRateOpponent>>([&](auto done) { repo_->CallbackCharactorFromRemoteNearRate(id, rate, done); });
    EXPECT_TRUE(r.value);
    return r.value ? *r.value : NearRateOpponent{};
  }

  std::unique_ptr<RemoteHarness> h_;
  RemoteRepository* repo_ = nullptr;
};

TEST_P(RemoteRepositoryConformance, RanksCountRatingsAtOrAboveTiesAhead) {
  auto top = platform::NewGuid(), low = platform::NewGuid();
  h_->PutRate(top, 1800);
  h_->PutRate(low, 1200);
  EXPECT_EQ(Rank(1800), 1) << "the single highest rating";
  EXPECT_EQ(Rank(1200), 2);
  EXPECT_EQ(Rank(2500), 0);
  h_->PutRate(platform::NewGuid(), 1800);
  EXPECT_EQ(Rank(1800), 2) << "two tied at the top both count the other as ahead";
  auto rated = Await<Result<RateRank>>([&](auto done) { repo_->CallbackRateRankFromRemote(low, done); }).value;
  EXPECT_EQ(rated->rate, 1200);
  // Both 1800s and the 1200 itself are at or above 1200, which makes 3.
  EXPECT_EQ(rated->rank, 3);
  auto unrated =
      Await<Result<RateRank>>([&](auto done) { repo_->CallbackRateRankFromRemote(platform::NewGuid(), done); }).value;
  EXPECT_EQ(unrated->rate, 1500) << "no rates node counts as 1500";
  EXPECT_EQ(unrated->rank, 2) << "the rank of 1500 among the stored ratings, itself not counted";
}

TEST_P(RemoteRepositoryConformance, RandomFetchReturnsExactlyTheCountOnce) {
  for (int i = 0; i < 5; ++i) h_->Put(*MakeCharactor());
  // Atomic because the callback may run on another thread while the test reads the count here.
  std::atomic<int> calls{0};
  auto r = Await<Result<std::vector<core::CharactorPtr>>>([&](auto done) {
    // done is copied into the callback, but calls is held by reference, so the wait below also
    // keeps it alive for a late second call.
    repo_->CallbackRandomCharactorsFromRemote(3, [&, done](auto result) {
      ++calls;
      done(std::move(result));
    });
  });
  ASSERT_TRUE(r.value);
  EXPECT_EQ(r.value->size(), 3u);
  for (const auto& c : *r.value) EXPECT_TRUE(platform::IsGuid(c->id));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let any extra requests land
  EXPECT_EQ(calls.load(), 1);
}

// A random id past the last one wraps round to the first, so a pool of one is never short.
TEST_P(RemoteRepositoryConformance, RandomFetchFromAPoolOfOneGetsTheFullCount) {
  auto only = MakeCharactor();
  h_->Put(*only);
  // The start id is drawn at random, so thirty fetches make it likely that some begin past the
  // only id and have to wrap.
  for (int i = 0; i < 30; ++i) {
    const auto found = Random(3);
    ASSERT_EQ(found.size(), 3u) << "fetch " << i;
    for (const auto& c : found) EXPECT_EQ(c->id, only->id);
  }
}

TEST_P(RemoteRepositoryConformance, RandomFetchOnAnEmptyOrBadPoolEndsWithWhatItFound) {
  EXPECT_TRUE(Random(3).empty()) << "an empty pool calls back empty instead of looping";
  auto bigPicture = MakeCharactor(platform::NewGuid(), 300);
  h_->Put(*bigPicture);
  auto mislabeled = MakeCharactor();
  // Used as the key for a record that holds a different id, so the two disagree.
  std::string other = platform::NewGuid();
  Await<Status>([&](auto done) {
    h_->database->Set(*DatabasePath::Of({"charactors", other}), mislabeled->ToJson(), done);
  });
  Await<Status>([&](auto done) {
    h_->database->Set(*DatabasePath::Of({"charactors", platform::NewGuid()}), R"({"id":1})", done);
  });
  // Each function spoils an otherwise good character in one way: negative hit points, the largest
  // int32 as attack, or a control character in the name.
  for (auto spoil : std::initializer_list<void (*)(core::Charactor&)>{
           [](core::Charactor& c) { c.maxHitPoint = c.hitPoint = -1000; },
           [](core::Charactor& c) { c.attackPoint = std::numeric_limits<int32_t>::max(); },
           [](core::Charactor& c) { c.name = "\x1b[2Jboo"; },
       }) {
    auto hostile = MakeCharactor();
    spoil(*hostile);
    h_->Put(*hostile);
  }
  EXPECT_TRUE(Random(2).empty()) << "oversized pictures, wrong ids, bad fields and impossible statistics are skipped";
  auto good = MakeCharactor();
  h_->Put(*good);
  // Attempts are bounded, so a pool of mostly bad records may give fewer than asked: only good ones.
  auto found = Random(2);
  // Zero is allowed too: of the seven records only one is good, and the bounded attempts may miss
  // it.
  EXPECT_LE(found.size(), 2u);
  for (const auto& c : found) {
    EXPECT_EQ(c->id, good->id);
    EXPECT_FALSE(c->IsInited()) << "records come back as stored";
    EXPECT_EQ(c->hissatsuwazaName, "Zap");
  }
}

TEST_P(RemoteRepositoryConformance, NearRateSkipsItselfAndMissingCharacters) {
  auto me = MakeCharactor(), other = MakeCharactor();
  h_->Put(*me);
  h_->Put(*other);
  h_->PutRate(me->id, 1500);
  // other has a character but no rate yet, so me is the only rated one, and it may not meet
  // itself.
  EXPECT_EQ(Near(me->id, 1500).charactor, nullptr) << "alone in the pool";
  h_->PutRate(other->id, 1500);
  for (int seed = 0; seed < 4; ++seed) {  // both directions
    engine::Random::Global().InitState(seed);
    auto found = Near(me->id, 1500);
    ASSERT_NE(found.charactor, nullptr);
    EXPECT_EQ(found.charactor->id, other->id);
    EXPECT_EQ(found.rate, 1500);
  }
  auto lowOne = MakeCharactor();
  h_->Put(*lowOne);
  h_->PutRate(lowOne->id, 40);
  // A rate of 1 is searched as 50: downward it finds the 40, upward the 1500s.
  bool searched[2] = {false, false};
  for (int seed = 0; seed < 20; ++seed) {
    engine::Random::Global().InitState(seed);
    // Draws what the search will draw first: once the same seed is set again, the search gets this
    // value as its direction, 0 for down and 1 for up.
    const int direction = engine::Random::Global().Range(0, 2);
    engine::Random::Global().InitState(seed);
    auto fromOne = Near(me->id, 1);
    ASSERT_NE(fromOne.charactor, nullptr) << "direction " << direction;
    EXPECT_EQ(fromOne.charactor->id, direction == 0 ? lowOne->id : other->id) << "direction " << direction;
    searched[direction] = true;
  }
  ASSERT_TRUE(searched[0] && searched[1]) << "both directions were tried";
  // A hit whose character node is gone (e.g. reported away) gives none.
  Await<Status>([&](auto done) { h_->database->Remove(*DatabasePath::Of({"charactors", other->id}), done); });
  Await<Status>([&](auto done) { h_->database->Remove(*DatabasePath::Of({"rates", lowOne->id}), done); });
  auto gone = Near(me->id, 1500);
  EXPECT_EQ(gone.charactor, nullptr);
  EXPECT_EQ(gone.rate, 0);
}

// Broken rate records, a withdrawn character and a hostile one next to a rate do not hide the
// usable opponent behind them.
TEST_P(RemoteRepositoryConformance, NearRateLooksPastBrokenRatingsAndRecords) {
  auto me = MakeCharactor(), good = MakeCharactor(), hostile = MakeCharactor();
  hostile->maxHitPoint = hostile->hitPoint = -1000;
  for (const auto& c : {me, good, hostile}) h_->Put(*c);
  // withdrawn gets a rate but no character; mislabeled gets a rate record that names me's id and
  // not its own key.
  const std::string withdrawn = platform::NewGuid(), mislabeled = platform::NewGuid();
  for (const auto& id : {me->id, good->id, hostile->id, withdrawn}) h_->PutRate(id, 1500);
  Await<Status>([&](auto done) {
    h_->database->Set(*DatabasePath::Of({"rates", mislabeled}), testing::RateJson(Rate(me->id, 1500, 5)), done);
  });
  // All five rates are 1500, so their order depends on the fresh ids, and several seeds give the
  // search a chance to go either way.
  for (int seed = 0; seed < 6; ++seed) {
    engine::Random::Global().InitState(seed);
    auto found = Near(me->id, 1500);
    ASSERT_NE(found.charactor, nullptr) << "seed " << seed;
    EXPECT_EQ(found.charactor->id, good->id);
  }
}

TEST_P(RemoteRepositoryConformance, LikesCountAndNoteTheProfileOnTheMainThread) {
  auto c = MakeCharactor();
  auto count = [&] {
    return *Await<Result<int64_t>>([&](auto done) { repo_->CallbackUserRatingLikeFromRemote(c, done); }).value;
  };
  EXPECT_EQ(count(), 0) << "never liked";
  // A null character is accepted and answers 0 without an error.
  EXPECT_EQ(*Await<Result<int64_t>>([&](auto done) { repo_->CallbackUserRatingLikeFromRemote(nullptr, done); }).value,
            0);
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(Await<Status>([&](auto done) { repo_->IncrementUserRatingLikeToRemote(*c, done); }).value);
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(h_->liked.empty()) << "bookkeeping waits for the main thread";
  h_->mainThread->Drain();
  // Both likes are kept in the list, with no merging of the repeated id.
  EXPECT_EQ(h_->liked, (std::vector<std::string>{c->id, c->id}));
}

TEST_P(RemoteRepositoryConformance, TheFourthReportWithdrawsTheCharacter) {
  auto c = MakeCharactor();
  h_->Put(*c);
  h_->PutRate(c->id, 1500);
  // The test reads nodes right after Await returns, so done may come only after the report's
  // writes have landed.
  auto report = [&] { return Await<Status>([&](auto done) { repo_->ReportCharactorToRemote(*c, done); }).value; };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(report());
  EXPECT_TRUE(h_->Read("charactors/" + c->id));
  ASSERT_TRUE(report());
  EXPECT_FALSE(h_->Read("charactors/" + c->id));
  EXPECT_EQ(h_->Read("reported-charactors/" + c->id), c->ToJson());
  EXPECT_TRUE(h_->Read("rates/" + c->id)) << "its rate stays";
  EXPECT_TRUE(Random(1).empty());
  // Clearing the copy shows that the fifth report writes it anew, although charactors/ no longer
  // holds the record.
  Await<Status>([&](auto done) { h_->database->Remove(*DatabasePath::Of({"reported-charactors", c->id}), done); });
  ASSERT_TRUE(report());
  EXPECT_EQ(h_->Read("reported-charactors/" + c->id), c->ToJson()) << "the fifth writes it again";
  EXPECT_EQ(h_->Read("report/" + c->id + "/reportCount"), "5");
  h_->mainThread->Drain();
  EXPECT_EQ(h_->reported.size(), 5u);
}

TEST_P(RemoteRepositoryConformance, WritesUploadReplaceAndRemove) {
  auto c = MakeCharactor();
  repo_->MergeCharactorToRemote(*c);
  repo_->MergeRateToRemote(Rate(c->id, 1700, 9));
  // Writes report nothing; a read queued after them sees them on a single-connection backend, so wait.
  for (int i = 0; i < 100 && !h_->Read("rates/" + c->id); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(h_->Read("charactors/" + c->id), c->ToJson());
  EXPECT_EQ(h_->Read("rates/" + c->id), testing::RateJson(Rate(c->id, 1700, 9)));
  // Unlike the withdrawal by reports, this takes the rate away too.
  repo_->RemoveCharactorToRemote(*c);
  for (int i = 0; i < 100 && h_->Read("rates/" + c->id); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(h_->Read("charactors/" + c->id));
  EXPECT_FALSE(h_->Read("rates/" + c->id));
}

TEST_P(RemoteRepositoryConformance, IdsThatAreNotGuidsFailOffTheCallersStack) {
  auto caller = std::this_thread::get_id();
  // The slashes would split the id into several path levels if it were joined in as it stands.
  auto bad = MakeCharactor("../../etc");
  auto like = Await<Status>([&](auto done) { repo_->IncrementUserRatingLikeToRemote(*bad, done); });
  EXPECT_FALSE(like.value);
  EXPECT_NE(like.thread, caller);
  auto rank = Await<Result<RateRank>>([&](auto done) { repo_->CallbackRateRankFromRemote("x*", done); });
  EXPECT_FALSE(rank.value);
  EXPECT_NE(rank.thread, caller);
  repo_->MergeCharactorToRemote(*bad);  // refused with a log line, nothing sent
  EXPECT_FALSE(Await<Status>([&](auto done) { repo_->ReportCharactorToRemote(*bad, done); }).value);
}

// Each name runs the whole suite once; a backend without a database shows as skipped, not failed.
INSTANTIATE_TEST_SUITE_P(Backends, RemoteRepositoryConformance, ::testing::Values("sqlite", "redis", "cluster"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace doodle::store
