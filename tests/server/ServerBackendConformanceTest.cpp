// The remote repository over the server backend, each request going to one of two servers in turn.
#include <gtest/gtest.h>

#include <thread>

#include "engine/Random.h"
#include "platform/Guid.h"
#include "server/ServerHarness.h"
#include "store/Rate.h"
#include "store/RemoteLeaderboard.h"

namespace doodle::server {
namespace {

using store::testing::Await;
using testing::MakeCharactor;

class ServerBackendConformance : public ::testing::Test {
 protected:
  // A skip here leaves device_ and repo_ null. TearDown still runs after it and copes with that.
  void SetUp() override {
    h_ = std::make_unique<testing::ServerHarness>();
    if (!h_->Available()) GTEST_SKIP() << h_->skipReason;
    device_ = h_->NewDevice();
    repo_ = h_->RepositoryOf(device_, outbox_);
  }
  // Takes things down in the order of use: the repository has callbacks into the harness, and the
  // device sends to servers the harness runs, so the harness goes last.
  void TearDown() override {
    repo_.reset();
    device_.reset();
    h_.reset();
  }

  // Waits for the answer and gives -1 on an error, which no real rank can be mistaken for, since 0
  // is a proper answer here.
  int32_t Rank(int32_t rate) {
    auto r = Await<Result<int32_t>>([&](auto done) { repo_->CallbackRankFromRemote(rate, done); }).value;
    EXPECT_TRUE(r) << (r ? "" : r.message());
    return r ? *r : -1;
  }
  // An error also gives an empty list, but the failed check above it marks the test, so it does
  // not pass as an empty pool.
  std::vector<core::CharactorPtr> Random(int n) {
    auto r = Await<Result<std::vector<core::CharactorPtr>>>(
        [&](auto done) { repo_->CallbackRandomCharactorsFromRemote(n, done); });
    EXPECT_TRUE(r.value) << (r.value ? "" : r.value.message());
    return r.value ? *r.value : std::vector<core::CharactorPtr>{};
  }
  // On an error the result is an empty opponent, the same as for nobody found; only the failed
  // check tells them apart.
  store::NearRateOpponent Near(const std::string& id, int32_t rate) {
    auto r = Await<Result<store::NearRateOpponent>>(
        [&](auto done) { repo_->CallbackCharactorFromRemoteNearRate(id, rate, done); });
    EXPECT_TRUE(r.value);
    return r.value ? *r.value : store::NearRateOpponent{};
  }
  // A new device's repository over these addresses, quick to give up on one that does not answer.
  std::shared_ptr<store::RemoteRepository> RepositoryOver(std::vector<std::string> urls) {
    store::server::ServerRealtimeDatabase::Options options;
    options.urls = std::move(urls);
    options.http.connectTimeoutMs = 200;
    options.http.retries = 1;
    options.http.firstBackoffMs = 10;
    // Each call makes a new identity, so these repositories share no device with repo_.
    return h_->RepositoryOf(
        std::make_shared<store::server::ServerRealtimeDatabase>(options, store::server::DeviceIdentity::Generate()));
  }
  std::unique_ptr<testing::ServerHarness> h_;
  std::shared_ptr<store::server::ServerRealtimeDatabase> device_;
  std::shared_ptr<store::RemoteRepository> repo_;
  // Kept by the fixture so that a test can wait for repo_'s outbox to empty, the only sign of an
  // end for calls without a callback.
  std::shared_ptr<platform::MemoryPreferenceStore> outbox_ = std::make_shared<platform::MemoryPreferenceStore>();
};

// A rank is the number of stored rates at or above the one asked for. With 1800 and 1200 stored
// they rank 1 and 2; a second 1800 moves both down by one, to 2 and 3.
TEST_F(ServerBackendConformance, RanksCountRatingsAtOrAboveTiesAhead) {
  auto top = platform::NewGuid(), low = platform::NewGuid();
  h_->PutRate(top, 1800);
  h_->PutRate(low, 1200);
  EXPECT_EQ(Rank(1800), 1);
  EXPECT_EQ(Rank(1200), 2);
  // Nobody is rated this high, so the count is 0. The rate asked for need not belong to anybody.
  EXPECT_EQ(Rank(2500), 0);
  h_->PutRate(platform::NewGuid(), 1800);
  EXPECT_EQ(Rank(1800), 2);
  auto rated = Await<Result<store::RateRank>>([&](auto done) { repo_->CallbackRateRankFromRemote(low, done); }).value;
  ASSERT_TRUE(rated);
  EXPECT_EQ(rated->rate, 1200);
  EXPECT_EQ(rated->rank, 3);
  auto unrated = Await<Result<store::RateRank>>([&](auto done) {
                   repo_->CallbackRateRankFromRemote(platform::NewGuid(), done);
                 }).value;
  ASSERT_TRUE(unrated);
  // A player without a stored rate is taken to have 1500, and the two players at 1800 make that
  // rank 2.
  EXPECT_EQ(unrated->rate, 1500);
  EXPECT_EQ(unrated->rank, 2);
}

// Asking for three from a pool of one gives the same character three times. An empty pool is no
// error, just an empty list.
TEST_F(ServerBackendConformance, RandomFetchesGiveTheCountOnceEvenFromAPoolOfOne) {
  EXPECT_TRUE(Random(3).empty()) << "an empty pool calls back empty";
  auto only = MakeCharactor();
  h_->Put(*only);
  // The draw is random, so it is repeated to make a short or wrong result more likely to show.
  for (int i = 0; i < 10; ++i) {
    const auto found = Random(3);
    ASSERT_EQ(found.size(), 3u);
    for (const auto& c : found) EXPECT_EQ(c->id, only->id);
  }
  // Brings the pool to five, so three can now be drawn without having to repeat one.
  for (int i = 0; i < 4; ++i) h_->Put(*MakeCharactor());
  std::atomic<int> calls{0};
  auto r = Await<Result<std::vector<core::CharactorPtr>>>([&](auto done) {
    // Counts the callbacks on their way to Await, which by itself would not show a second one.
    repo_->CallbackRandomCharactorsFromRemote(3, [&, done](auto result) {
      ++calls;
      done(std::move(result));
    });
  });
  ASSERT_TRUE(r.value);
  EXPECT_EQ(r.value->size(), 3u);
  // Leaves time for a wrong second callback to arrive before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(ServerBackendConformance, NearRateSkipsItselfAndMissingCharacters) {
  auto me = MakeCharactor(), other = MakeCharactor();
  h_->Put(*me);
  h_->Put(*other);
  h_->PutRate(me->id, 1500);
  // The only rate in the store is the player's own, which must not be offered as an opponent.
  EXPECT_EQ(Near(me->id, 1500).charactor, nullptr) << "alone in the pool";
  h_->PutRate(other->id, 1500);
  for (int seed = 0; seed < 4; ++seed) {
    // Different seeds of the global generator lead to different draws; each must come to the other
    // player and never to the one asking.
    engine::Random::Global().InitState(seed);
    auto found = Near(me->id, 1500);
    ASSERT_NE(found.charactor, nullptr);
    EXPECT_EQ(found.charactor->id, other->id);
    EXPECT_EQ(found.rate, 1500);
  }
  // Removes the character straight from the store and leaves its rate, a state in which the rate
  // search still finds an entry but there is nothing to load for it.
  Await<Status>([&](auto done) { h_->direct->Remove(*store::DatabasePath::Of({"charactors", other->id}), done); });
  EXPECT_EQ(Near(me->id, 1500).charactor, nullptr) << "a rate whose character is gone gives none";
}

TEST_F(ServerBackendConformance, EnteringUploadsAtTheDefaultRateAndTheOwnerRemoves) {
  auto c = MakeCharactor();
  auto written = [&](auto write) { return Await<Status>(write).value; };
  ASSERT_TRUE(written([&](auto done) { repo_->MergeCharactorToRemote(*c, done); }));
  // Asks for 1700, but the server stores 1500, as checked below. The call still succeeds, so the
  // device is not told that its number was set aside.
  ASSERT_TRUE(written([&](auto done) { repo_->MergeRateToRemote(store::Rate(c->id, 1700, 9), done); }));
  EXPECT_EQ(h_->Read("charactors/" + c->id), c->ToJson());
  auto rate = h_->Read("rates/" + c->id);
  ASSERT_TRUE(rate);
  EXPECT_NE(rate->find("\"rate\":1500"), std::string::npos) << "a device cannot set its own rating: " << *rate;
  c->name = "Renamed";
  ASSERT_TRUE(written([&](auto done) { repo_->MergeCharactorToRemote(*c, done); })) << "the owner replaces";
  EXPECT_EQ(h_->Read("charactors/" + c->id), c->ToJson());
  // This call takes no callback. The entry leaving the outbox is what shows that the server has
  // answered, and only then is the store worth checking.
  repo_->RemoveCharactorToRemote(*c);
  ASSERT_TRUE(h_->WaitForEmptyOutbox(outbox_)) << "the removal is acknowledged";
  EXPECT_FALSE(h_->Read("charactors/" + c->id));
  // Taking the character away takes its rate along, unlike a withdrawal after reports, which
  // leaves it.
  EXPECT_FALSE(h_->Read("rates/" + c->id));
}

TEST_F(ServerBackendConformance, LikesCountOncePerDevice) {
  auto c = MakeCharactor();
  auto count = [&] {
    return *Await<Result<int64_t>>([&](auto done) { repo_->CallbackUserRatingLikeFromRemote(c, done); }).value;
  };
  EXPECT_EQ(count(), 0);
  // Both likes succeed from the device's point of view; only the count shows that the second had
  // no effect.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(Await<Status>([&](auto done) { repo_->IncrementUserRatingLikeToRemote(*c, done); }).value);
  EXPECT_EQ(count(), 1) << "a second like from one device changes nothing";
  auto otherRepo = h_->RepositoryOf(h_->NewDevice());
  ASSERT_TRUE(Await<Status>([&](auto done) { otherRepo->IncrementUserRatingLikeToRemote(*c, done); }).value);
  EXPECT_EQ(count(), 2);
  // The notes in the profile are made by tasks waiting for the main thread, and nothing runs them
  // until this call. There are three: two from the first device, though one was not counted, and
  // one from the other.
  h_->mainThread->Drain();
  EXPECT_EQ(h_->liked.size(), 3u) << "every answered like is noted in the profile, so the button stays off";
}

TEST_F(ServerBackendConformance, TheFourthDistinctReporterWithdrawsTheCharacter) {
  auto c = MakeCharactor();
  h_->Put(*c);
  h_->PutRate(c->id, 1500);
  std::vector<std::shared_ptr<store::RemoteRepository>> reporters;
  // Four separate devices are needed, because a device is counted only once for a character.
  for (int i = 0; i < 4; ++i) reporters.push_back(h_->RepositoryOf(h_->NewDevice()));
  auto report = [&](store::RemoteRepository& r) {
    return Await<Status>([&](auto done) { r.ReportCharactorToRemote(*c, done); }).value;
  };
  // Three devices report twice each. The count ends at 3 and not 6, and the character is still in
  // the pool.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(report(*reporters[static_cast<size_t>(i)]));
    ASSERT_TRUE(report(*reporters[static_cast<size_t>(i)])) << "a second report is answered but not counted";
  }
  EXPECT_EQ(h_->Read("report/" + c->id + "/reportCount"), "3");
  EXPECT_TRUE(h_->Read("charactors/" + c->id));
  // The fourth device tips it over: the character leaves the pool and its unchanged JSON turns up
  // under reported-charactors.
  ASSERT_TRUE(report(*reporters[3]));
  EXPECT_FALSE(h_->Read("charactors/" + c->id));
  EXPECT_EQ(h_->Read("reported-charactors/" + c->id), c->ToJson());
  EXPECT_TRUE(h_->Read("rates/" + c->id)) << "its rate stays";
  EXPECT_TRUE(Random(1).empty());
}

TEST_F(ServerBackendConformance, BoardsKeepTheBestAndTellTheOwnPlace) {
  const std::string me = platform::NewGuid(), rival = platform::NewGuid();
  // Takes the database as a parameter so that one player's score can be sent from different
  // devices.
  auto report = [&](std::shared_ptr<store::RealtimeDatabase> db, const std::string& player, int32_t score) {
    return Await<Result<int32_t>>([&](auto done) {
             store::RemoteLeaderboard::Report(db, "gauntlet-score", {player, "p", score, 7}, done);
           })
        .value;
  };
  ASSERT_EQ(*report(device_, me, 300), 300);
  // The answer is the best score kept, not the one just sent: 100 after 300 gives 300.
  EXPECT_EQ(*report(device_, me, 100), 300) << "a worse score keeps the best";
  auto rivalDevice = h_->NewDevice();
  ASSERT_EQ(*report(rivalDevice, rival, 500), 500);
  // The player's first score came from device_, so a post for the same player from the rival's
  // device is refused, even with a higher score.
  EXPECT_FALSE(report(rivalDevice, me, 900)) << "another device cannot post for this player";
  auto standings = Await<Result<store::LeaderboardStandings>>([&](auto done) {
                     store::RemoteLeaderboard::Load(device_, "gauntlet-score", me, 10, done);
                   }).value;
  ASSERT_TRUE(standings) << standings.message();
  ASSERT_EQ(standings->top.size(), 2u);
  EXPECT_EQ(standings->top[0].record.playerId, rival);
  ASSERT_TRUE(standings->own);
  // The board holds the rival's 500 and the player's 300, so the refused 900 has left no trace and
  // the own place is second.
  EXPECT_EQ(standings->own->rank, 2);
  EXPECT_EQ(standings->own->record.score, 300);
}

// Each of these calls must fail through its callback, and for the first two the callback must come
// on another thread. A caller that holds a lock or is in the middle of a change is then not called
// back into.
TEST_F(ServerBackendConformance, CallsTheServerCannotServeFailOffTheCallersStack) {
  const auto caller = std::this_thread::get_id();
  // MakeCharactor replaces only an empty id, so this one, which is no GUID, reaches the repository
  // as it stands.
  auto bad = MakeCharactor("../../etc");
  auto like = Await<Status>([&](auto done) { repo_->IncrementUserRatingLikeToRemote(*bad, done); });
  EXPECT_FALSE(like.value);
  EXPECT_NE(like.thread, caller);
  auto seeded = Await<Status>([&](auto done) { device_->SetMany({}, done); });
  EXPECT_FALSE(seeded.value);
  EXPECT_NE(seeded.thread, caller);
  auto tree = Await<Result<std::optional<std::string>>>([&](auto done) {
    device_->Get(*store::DatabasePath::Of({"report", platform::NewGuid(), "reportCount"}), done);
  });
  EXPECT_FALSE(tree.value) << "only what the game reads is served";
}

// Tries a read and an upload, since each has to report the failure by itself. Await returns only
// after a callback, so a call that never answered would be noticed.
TEST_F(ServerBackendConformance, ADeadServerFailsEveryCallOnce) {
  auto repo = RepositoryOver({"http://127.0.0.1:9"});
  auto rank = Await<Result<int32_t>>([&](auto done) { repo->CallbackRankFromRemote(1500, done); }).value;
  EXPECT_FALSE(rank);
  auto upload = Await<Status>([&](auto done) { repo->MergeCharactorToRemote(*MakeCharactor(), done); }).value;
  EXPECT_FALSE(upload);
}

// With several servers a retry goes to the next one, so a dead one costs a retry, not the call.
TEST_F(ServerBackendConformance, ADeadServerAmongOthersIsPassedOver) {
  // The dead address comes first. RepositoryOver allows one retry, just enough for a call that
  // starts at the dead server to reach the live one.
  auto repo = RepositoryOver({"http://127.0.0.1:9", h_->urls[0]});
  // Several rounds, so that calls begin at the dead server whichever of the two has its turn
  // first.
  for (int i = 0; i < 4; ++i) {
    auto rank = Await<Result<int32_t>>([&](auto done) { repo->CallbackRankFromRemote(1500, done); }).value;
    EXPECT_TRUE(rank) << "rank " << i << ": " << rank.message();
    auto upload = Await<Status>([&](auto done) { repo->MergeCharactorToRemote(*MakeCharactor(), done); }).value;
    EXPECT_TRUE(upload) << "upload " << i << ": " << upload.message();
  }
}

}  // namespace
}  // namespace doodle::server
