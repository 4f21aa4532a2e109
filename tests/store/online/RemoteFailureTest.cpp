/*
 * Tests what the online repository does when its store fails, loses answers or cannot be reached.
 * A wrapper around a real SQLite store injects the failures, and a harness joins it to a main
 * thread queue and an in-memory outbox store. Tests switch a failure on, send requests through the
 * repository, drain the queue so that acknowledgements take effect, then read the outbox or the
 * inner store directly. The last two tests do without the harness and cover an unreachable Redis
 * and the choice of backend from settings.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "engine/Log.h"
#include "platform/Settings.h"
#include "store/RemoteDatabaseFactory.h"
#include "store/online/RemoteFixtures.h"
#include "store/redis/RedisRealtimeDatabase.h"

namespace doodle::store {
namespace {

using testing::Await;
using testing::MakeCharactor;

// Passes everything to a real store, failing whatever is switched off (on the store's own thread).
class FlakyDatabase final : public RealtimeDatabase {
 public:
  explicit FlakyDatabase(RealtimeDatabase& inner) : inner_(inner) {}
  std::atomic<bool> failReads{false}, failWrites{false}, failGets{false};

  std::string_view BackendName() const override { return "flaky"; }
  void Get(const DatabasePath& p, ValueCallback done) override {
    // The flags are read when the inner store answers, not when the request is made, so they must
    // stay set until the callback has run. With failGets alone, Query and Count still succeed,
    // which lets a search pass its first step and fail on the record read.
    inner_.Get(p, [this, done](auto r) { failReads || failGets ? done(Down()) : done(std::move(r)); });
  }
  void Set(const DatabasePath& p, std::string json, DoneCallback done) override {
    // A read of the same path stands in for the write: nothing is stored, yet the failure still
    // arrives through the inner store's callback. Here the flag is checked at the call, so
    // clearing it later does not rescue a write already refused.
    if (failWrites) return inner_.Get(p, [done](auto) { done(Down()); });
    inner_.Set(p, std::move(json), done);
  }
  void Remove(const DatabasePath& p, DoneCallback done) override {
    if (failWrites) return inner_.Get(p, [done](auto) { done(Down()); });
    inner_.Remove(p, done);
  }
  void SetMany(std::vector<std::pair<DatabasePath, std::string>> v, DoneCallback done) override {
    inner_.SetMany(std::move(v), done);
  }
  void Query(const DatabasePath& p, const DatabaseQuery& q, ChildrenCallback done) override {
    inner_.Query(p, q, [this, done](auto r) { failReads ? done(Down()) : done(std::move(r)); });
  }
  void Count(const DatabasePath& p, const DatabaseQuery& q, CountCallback done) override {
    inner_.Count(p, q, [this, done](auto r) { failReads ? done(Down()) : done(std::move(r)); });
  }
  void RunTransaction(const DatabasePath& p, TransactionUpdate u, TransactionCallback done) override {
    inner_.RunTransaction(p, std::move(u), done);
  }
  void Increment(const DatabasePath& p, int64_t d, int64_t at, std::vector<ConditionalWrite> w,
                 CountCallback done) override {
    inner_.Increment(p, d, at, std::move(w), done);
  }
  // Counts go through, but the next `lostAnswers` answers never arrive (as after a timeout).
  std::atomic<int> lostAnswers{0}, downCounts{0};
  void IncrementOnce(const DatabasePath& p, const std::string& r, int64_t d, int64_t at,
                     std::vector<ConditionalWrite> w, CountCallback done) override {
    if (downCounts > 0) {
      --downCounts;
      return inner_.Get(p, [done](auto) { done(Down()); });
    }
    // By the time the answer is swapped for an error, the inner store has already handled the
    // count under request id r. The caller sees a failure although the number went up, so a resend
    // must carry the same r.
    inner_.IncrementOnce(p, r, d, at, std::move(w), [this, done](Result<int64_t> count) {
      if (lostAnswers > 0) {
        --lostAnswers;
        return done(Error{"no answer from the store within 2 s"});
      }
      done(std::move(count));
    });
  }

 private:
  static Error Down() { return Error{"the store is down"}; }
  // Not owned: the inner store has to outlive this wrapper and the requests still pending in it.
  RealtimeDatabase& inner_;
};

struct FlakyHarness {
  FlakyHarness()
      : backend(testing::MakeTestBackend("sqlite")), flaky(std::make_shared<FlakyDatabase>(*backend->database)) {
    // Runs after the default member initialisers, so the queue and the outbox store already exist.
    // The two empty callbacks ignore noted likes and reports; a test that wants them creates its
    // own repository.
    repository = RemoteRepository::Create({flaky, mainThread, outboxStore, [](auto&) {}, [](auto&) {}});
  }
  // Polls for up to 200 × 5 ms, about a second, then drains whatever is there, even nothing. One
  // call may catch only the first of several acknowledgements, so callers expecting more repeat
  // it, and the outcome has to be checked afterwards.
  void WaitForMainThreadWork() {
    for (int i = 0; i < 200 && mainThread->Size() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mainThread->Drain();
  }
  // Must stay declared before flaky, whose initialiser dereferences backend->database; members are
  // also destroyed in reverse, so the store goes after its wrapper.
  std::unique_ptr<testing::TestBackend> backend;
  std::shared_ptr<FlakyDatabase> flaky;
  std::shared_ptr<engine::MainThreadQueue> mainThread = std::make_shared<engine::MainThreadQueue>();
  std::shared_ptr<platform::MemoryPreferenceStore> outboxStore = std::make_shared<platform::MemoryPreferenceStore>();
  std::shared_ptr<RemoteRepository> repository;
};

TEST(RemoteRepositoryFailures, FailedReadsCallBackOnceWithTheFailure) {
  FlakyHarness h;
  auto c = MakeCharactor();
  h.flaky->failReads = true;
  EXPECT_FALSE(Await<Result<int32_t>>([&](auto done) { h.repository->CallbackRankFromRemote(1500, done); }).value);
  EXPECT_FALSE(
      Await<Result<RateRank>>([&](auto done) { h.repository->CallbackRateRankFromRemote(c->id, done); }).value);
  EXPECT_FALSE(
      Await<Result<int64_t>>([&](auto done) { h.repository->CallbackUserRatingLikeFromRemote(c, done); }).value);
  // Atomic because the callback may run on the store's thread while the test reads the count.
  std::atomic<int> calls{0};
  auto random = Await<Result<std::vector<core::CharactorPtr>>>([&](auto done) {
    h.repository->CallbackRandomCharactorsFromRemote(3, [&, done](auto r) {
      ++calls;
      done(std::move(r));
    });
  });
  EXPECT_FALSE(random.value) << "every random request failed: a failure, not an empty success";
  // Await returns on the first callback, so this pause gives a wrong second one time to show up in
  // calls.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls.load(), 1);
  auto near = Await<Result<NearRateOpponent>>(
      [&](auto done) { h.repository->CallbackCharactorFromRemoteNearRate(c->id, 1500, done); });
  ASSERT_FALSE(near.value) << "a failed rate search is a failure, not \"no opponent\"";
}

TEST(RemoteRepositoryFailures, TheSecondStepOfTheNearRateSearchReportsItsFailure) {
  FlakyHarness h;
  auto me = MakeCharactor(), other = MakeCharactor();
  // Seeded through the inner store, past the wrapper. Both rates are 1500, so the search around
  // 1500 has an opponent to find and the failure can only come from the later read.
  for (auto& c : {me, other}) {
    Await<Status>([&](auto done) {
      h.backend->database->Set(*DatabasePath::Of({"charactors", c->id}), c->ToJson(), done);
    });
    Await<Status>([&](auto done) {
      h.backend->database->Set(*DatabasePath::Of({"rates", c->id}), testing::RateJson(Rate(c->id, 1500, 1)), done);
    });
  }
  h.flaky->failGets = true;  // the rate query answers, the record read fails
  auto result = Await<Result<NearRateOpponent>>(
      [&](auto done) { h.repository->CallbackCharactorFromRemoteNearRate(me->id, 1500, done); });
  EXPECT_FALSE(result.value);
}

// Reads from whichever store it is given; the tests pass the inner one, so the failure flags play
// no part. It expects the read itself to succeed, and an empty optional means nothing is stored at
// the path.
std::optional<std::string> Stored(RealtimeDatabase& database, std::string_view path) {
  return *Await<Result<std::optional<std::string>>>([&](auto done) {
            database.Get(*DatabasePath::Parse(path), done);
          }).value;
}

// A write is in the outbox from before it is sent until the store has it: a failure, a failed
// resend or a game gone before the answer all leave it there.
TEST(RemoteRepositoryFailures, WritesWaitInTheOutboxUntilTheStoreHasThem) {
  FlakyHarness h;
  auto c = MakeCharactor();
  // A second view over the same preference store, so it shows what the repository has persisted.
  RemoteOutbox outbox(h.outboxStore);
  h.flaky->failWrites = true;
  h.repository->MergeCharactorToRemote(*c);
  ASSERT_EQ(outbox.Entries().size(), 1u) << "stored before it is sent";
  h.repository->MergeRateToRemote(Rate(c->id, 1600, 3));
  h.repository->MergeRateToRemote(Rate(c->id, 1650, 4));  // supersedes the failed rate
  h.WaitForMainThreadWork();
  // Three writes leave two entries: the character, and one for the rate path, where 1650 took the
  // place of 1600.
  ASSERT_EQ(outbox.Entries().size(), 2u);
  EXPECT_EQ(outbox.Entries()[0].path, "charactors/" + c->id);
  EXPECT_EQ(outbox.Entries()[1].json, testing::RateJson(Rate(c->id, 1650, 4)));

  h.repository->RetryOutbox();
  // The entry count is 2 before and after a failed resend, so there is no change to poll for and a
  // fixed pause has to do.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  h.mainThread->Drain();
  EXPECT_EQ(outbox.Entries().size(), 2u) << "a failed resend keeps them";

  h.flaky->failWrites = false;
  h.repository->RetryOutbox();
  // The two acknowledgements may reach the queue separately, hence draining until the outbox is
  // empty.
  for (int i = 0; i < 200 && !outbox.Entries().empty(); ++i) h.WaitForMainThreadWork();
  EXPECT_TRUE(outbox.Entries().empty());
  EXPECT_EQ(Stored(*h.backend->database, "rates/" + c->id), testing::RateJson(Rate(c->id, 1650, 4)));

  // The store answers only after the game let go of its online half: the write stays and goes again.
  auto late = MakeCharactor();
  h.repository->MergeCharactorToRemote(*late);
  std::weak_ptr<RemoteRepository> gone = h.repository;
  h.repository.reset();
  // An answer arriving meanwhile holds the repository while it hands on its acknowledgement.
  for (int i = 0; i < 2000 && !gone.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(gone.expired());
  // Runs any acknowledgement queued before the repository went away. The entry still being there
  // shows that it removes nothing once its repository is gone.
  h.mainThread->Drain();
  ASSERT_EQ(outbox.Entries().size(), 1u);
  // A new repository over the same outbox store plays the next start of the game and finds the
  // entry left behind.
  h.repository = RemoteRepository::Create({h.flaky, h.mainThread, h.outboxStore, [](auto&) {}, [](auto&) {}});
  h.repository->RetryOutbox();
  for (int i = 0; i < 200 && !outbox.Entries().empty(); ++i) h.WaitForMainThreadWork();
  EXPECT_TRUE(outbox.Entries().empty());
  EXPECT_TRUE(Stored(*h.backend->database, "charactors/" + late->id).has_value());
}

TEST(RemoteRepositoryFailures, ADamagedOutboxIsKeptAsideLikeEveryDocument) {
  FlakyHarness h;
  engine::TestClock clock;
  // The clock lives on the stack, so the shared pointer gets a deleter that does nothing.
  h.repository->KeepDamagedOutboxUnder(h.backend->folder, std::shared_ptr<const engine::Clock>(&clock, [](auto*) {}));
  ASSERT_TRUE(h.outboxStore->Set(RemoteOutbox::kKey, "[{\"path\":"));
  h.repository->RetryOutbox();
  // The outer result says the read worked, the inner optional that the key is gone: the damaged
  // text has been moved out, not just copied.
  EXPECT_FALSE(h.outboxStore->Get(RemoteOutbox::kKey)->has_value());
  std::vector<std::filesystem::path> copies;
  for (const auto& e : std::filesystem::directory_iterator(h.backend->folder / "corrupt")) copies.push_back(e.path());
  ASSERT_EQ(copies.size(), 1u);
  // rfind from position 0 compares only the start of the name; whatever follows the prefix is left
  // open.
  EXPECT_EQ(copies[0].filename().string().rfind("online_outbox-", 0), 0u) << copies[0];
  std::ifstream in(copies[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[{\"path\":");
}

// A like or report whose answer was lost is sent again as the same request: it counts once, and
// the profile notes it once the store has answered.
TEST(RemoteRepositoryFailures, LikesAndReportsWithLostAnswersCountOnce) {
  FlakyHarness h;
  std::vector<std::string> liked, reported;
  h.repository = RemoteRepository::Create({h.flaky, h.mainThread, h.outboxStore,
                                           [&](const std::string& id) { liked.push_back(id); },
                                           [&](const std::string& id) { reported.push_back(id); }});
  auto c = MakeCharactor();
  // Two answers are lost and the third attempt gets through, so the like succeeds. The stored "1"
  // shows that the repeats were recognised as one request.
  h.flaky->lostAnswers = 2;
  auto done = Await<Status>([&](auto d) { h.repository->IncrementUserRatingLikeToRemote(*c, d); });
  EXPECT_TRUE(done.value) << done.value.message();
  EXPECT_EQ(Stored(*h.backend->database, "user-ratings/" + c->id + "/likeCount"), "1");
  h.WaitForMainThreadWork();
  EXPECT_EQ(liked, std::vector<std::string>{c->id});

  // Every attempt fails: reported failed, and the player's next press is still the same request.
  h.flaky->lostAnswers = 3;
  EXPECT_FALSE(Await<Status>([&](auto d) { h.repository->ReportCharactorToRemote(*c, d); }).value);
  EXPECT_EQ(Stored(*h.backend->database, "report/" + c->id + "/reportCount"), "1") << "it did count";
  // Nothing is expected in the queue, so a plain drain replaces the wait.
  h.mainThread->Drain();
  EXPECT_TRUE(reported.empty()) << "not noted before the store answered";
  EXPECT_TRUE(Await<Status>([&](auto d) { h.repository->ReportCharactorToRemote(*c, d); }).value);
  EXPECT_EQ(Stored(*h.backend->database, "report/" + c->id + "/reportCount"), "1") << "the press again counts nothing";
  h.WaitForMainThreadWork();
  EXPECT_EQ(reported, std::vector<std::string>{c->id});
  // The previous report was answered, which ends its request, so this press raises the count from
  // 1 to 2.
  EXPECT_TRUE(Await<Status>([&](auto d) { h.repository->ReportCharactorToRemote(*c, d); }).value);
  EXPECT_EQ(Stored(*h.backend->database, "report/" + c->id + "/reportCount"), "2") << "a new report is a new request";
}

TEST(RemoteRepositoryFailures, AnUnreachableRedisFailsEveryPendingRequest) {
  redis::RedisOptions options;
  options.host = "127.0.0.1";
  options.port = 1;  // nothing listens there
  options.connectTimeoutMs = 200;
  auto db = redis::RedisRealtimeDatabase::Open(options);
  ASSERT_TRUE(db);
  std::atomic<int> failed{0};
  std::promise<void> all;
  // Even if each request waited out its own 200 ms in turn, 20 of them would take 4 s, within the
  // 10 s allowed below.
  constexpr int kRequests = 20;
  for (int i = 0; i < kRequests; ++i)
    (*db)->Get(testing::P("charactors/x"), [&](auto r) {
      // The atomic increment yields 20 for exactly one callback, so the promise is set once;
      // setting it again would throw.
      EXPECT_FALSE(r);
      if (++failed == kRequests) all.set_value();
    });
  ASSERT_EQ(all.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(failed.load(), kRequests);
}

TEST(RemoteSettings, ADamagedSettingsFileGivesTheDefaultsWithALogLine) {
  auto dir = std::filesystem::temp_directory_path() / ("doodle-settings-" + platform::NewGuid());
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "settings.json") << "{ \"online\": { \"backend\": \"redis\""; }
  std::vector<std::string> lines;
  // The sink is shared by the whole process and holds a reference to lines, so it is taken out
  // again right after the load.
  engine::Log::SetSink([&](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
  auto settings = platform::Settings::Load(dir / "settings.json");
  engine::Log::SetSink({});
  // The broken text does name a backend, but nothing is salvaged from a file that does not parse.
  EXPECT_FALSE(settings.String("online.backend"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("settings.json"), std::string::npos);

  { std::ofstream(dir / "settings.json") << R"({"online": {"backend": "sqlite", "redis": {"port": 7001}}})"; }
  auto good = platform::Settings::Load(dir / "settings.json");
  EXPECT_EQ(good.String("online.backend"), "sqlite");
  EXPECT_EQ(good.Int("online.redis.port"), 7001);
  // Without a third argument the backend comes from the settings. Further down "mongo" is passed
  // explicitly and fails, although the same settings name sqlite, so an unknown name does not fall
  // back to them.
  auto db = RemoteDatabaseFactory::Open(good, dir);
  ASSERT_TRUE(db);
  EXPECT_EQ((*db)->BackendName(), "sqlite");
  EXPECT_TRUE(std::filesystem::exists(dir / "online.sqlite3"));
  // Closes the database before its folder is deleted, since Windows refuses to remove a file that
  // is still open.
  db->reset();
  EXPECT_FALSE(RemoteDatabaseFactory::Open(good, dir, "mongo"));
  platform::Settings noHost;
  EXPECT_FALSE(RemoteDatabaseFactory::Open(noHost, dir, "redis")) << "no address is built in";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace doodle::store
