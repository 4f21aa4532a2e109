// The API straight over a store whose answers can be lost after the write was made, as when a
// replica confirms a count too late: a device sending its like or report again counts once.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "platform/Guid.h"
#include "platform/Settings.h"
#include "server/GameApi.h"
#include "store/RemoteDatabaseFactory.h"
#include "store/online/OnlineBackends.h"
#include "store/server/DeviceIdentity.h"

namespace doodle::server {
namespace {

using store::CountCallback;
using store::DatabasePath;

// Passes everything on; the next `lost` counts are made but answered with an error.
class LosingDatabase final : public store::RealtimeDatabase {
 public:
  explicit LosingDatabase(std::shared_ptr<store::RealtimeDatabase> inner) : inner_(std::move(inner)) {}
  std::atomic<int> lost{0};
  // While set, a count's answer waits for ReleaseHeld.
  std::atomic<bool> holdCounts{false};

  // Looks every 5 ms, up to 2000 times, so it gives up with false after ten seconds or a little
  // more. The lock is let go before each sleep, or the callback in Count could not add its answer.
  bool WaitForHeld(size_t n) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard lock(heldMutex_);
        if (held_.size() >= n) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Swaps the list out under the lock and calls the answers after it is let go. An answer may lead
  // straight to another held count, which takes heldMutex_ again and would block for ever if it
  // were still locked here.
  void ReleaseHeld() {
    std::vector<std::function<void()>> answers;
    {
      std::lock_guard lock(heldMutex_);
      answers.swap(held_);
    }
    for (auto& answer : answers) answer();
  }

  std::string_view BackendName() const override { return "losing"; }
  void Get(const DatabasePath& p, store::ValueCallback done) override { inner_->Get(p, std::move(done)); }
  void Set(const DatabasePath& p, std::string json, store::DoneCallback done) override {
    inner_->Set(p, std::move(json), std::move(done));
  }
  void Remove(const DatabasePath& p, store::DoneCallback done) override { inner_->Remove(p, std::move(done)); }
  void SetMany(std::vector<std::pair<DatabasePath, std::string>> v, store::DoneCallback done) override {
    inner_->SetMany(std::move(v), std::move(done));
  }
  void Query(const DatabasePath& p, const store::DatabaseQuery& q, store::ChildrenCallback done) override {
    inner_->Query(p, q, std::move(done));
  }
  void Count(const DatabasePath& p, const store::DatabaseQuery& q, CountCallback done) override {
    // The flag is read when the call comes in. A count asked for while it is set stays held until
    // ReleaseHeld, even if the flag is cleared in between.
    if (!holdCounts) return inner_->Count(p, q, std::move(done));
    // The inner store counts at once and only its answer is parked. The result is copied into the
    // parked call, so it outlives this callback, but the captured this means the wrapper must
    // outlive the count.
    inner_->Count(p, q, [this, done = std::move(done)](Result<int64_t> n) {
      std::lock_guard lock(heldMutex_);
      held_.push_back([done, n] { done(n); });
    });
  }
  void RunTransaction(const DatabasePath& p, store::TransactionUpdate u, store::TransactionCallback done) override {
    inner_->RunTransaction(p, std::move(u), std::move(done));
  }
  void Increment(const DatabasePath& p, int64_t d, int64_t at, std::vector<store::ConditionalWrite> w,
                 CountCallback done) override {
    // The inner store gets the whole write either way. Only the callback is swapped, so a lost
    // answer always stands for a write that was really asked for.
    inner_->Increment(p, d, at, std::move(w), Losing(std::move(done)));
  }
  void IncrementOnce(const DatabasePath& p, const std::string& r, int64_t d, int64_t at,
                     std::vector<store::ConditionalWrite> w, CountCallback done) override {
    inner_->IncrementOnce(p, r, d, at, std::move(w), Losing(std::move(done)));
  }

 private:
  // Decides when the write is sent, not when it is answered. With lost at 1, the first call reads
  // 1, leaves 0 and gets the failing callback; the next reads 0 and gets its own callback back.
  CountCallback Losing(CountCallback done) {
    if (lost.fetch_sub(1) <= 0) {
      // The subtraction has just taken the counter below zero, so it is put back and does not
      // drift further down with each ordinary write.
      lost = 0;
      return done;
    }
    // Throws the real result away, so the caller cannot tell whether the count was made.
    return [done = std::move(done)](Result<int64_t>) { done(Error{"no replica confirmed the write in time"}); };
  }
  std::shared_ptr<store::RealtimeDatabase> inner_;
  std::mutex heldMutex_;
  std::vector<std::function<void()>> held_;
};

class LostAnswerTest : public ::testing::Test {
 protected:
  // Builds the API over db_ and keeps inner_ as a way around the wrapper, for reading what was
  // really stored. The API also gets a Redis pool of its own, made from the same settings.
  void SetUp() override {
    const char* store = std::getenv("DOODLE_TEST_SERVER_STORE");
    const char* port = std::getenv("DOODLE_TEST_REDIS_PORT");
    platform::Settings settings;
    // Only the exact word cluster picks the Redis Cluster; unset or anything else means the single
    // Redis at DOODLE_TEST_REDIS_PORT.
    if (store && std::string_view(store) == "cluster") {
      std::string list;
      // Joins the nodes with commas and none at the front, so nodes a and b give "a,b".
      for (const auto& node : store::testing::TestClusterNodes()) list += (list.empty() ? "" : ",") + node;
      if (list.empty()) GTEST_SKIP() << "DOODLE_TEST_REDIS_CLUSTER is not set; run under scripts/with-redis-cluster";
      settings.Set("online.redis.cluster", list);
      settings.Set("online.redis.replicaAckTimeoutMs", std::to_string(store::testing::kTestReplicaAckTimeoutMs));
    } else {
      if (!port || !*port) GTEST_SKIP() << "DOODLE_TEST_REDIS_PORT is not set; run under scripts/with-redis";
      settings.Set("online.redis.host", "127.0.0.1");
      settings.Set("online.redis.port", port);
    }
    // A prefix of its own for each test keeps counts and devices of other tests on the same Redis
    // out of the way. It has to be set before Open and RedisOptionsFrom, which both work from
    // these settings.
    settings.Set("online.redis.keyPrefix", "test:" + platform::NewGuid() + ":");
    auto inner = store::RemoteDatabaseFactory::Open(settings, std::filesystem::temp_directory_path(), "redis");
    ASSERT_TRUE(inner) << inner.message();
    auto options = store::RemoteDatabaseFactory::RedisOptionsFrom(settings);
    ASSERT_TRUE(options) << options.message();
    inner_ = *inner;
    db_ = std::make_shared<LosingDatabase>(inner_);
    GameApi::Services services;
    services.databases = {db_};
    services.redis = std::make_shared<RedisPool>(std::move(*options), 1);
    // The real clock, because Send stamps its signed requests from the same one.
    services.nowSeconds = [] { return static_cast<int64_t>(std::time(nullptr)); };
    services.nowTicks = [] { return int64_t{1}; };
    ApiLimits unlimited;
    unlimited.deviceRate = unlimited.addressRate = 0;
    api_ = std::make_unique<GameApi>(std::move(services), unlimited);
    // The device hands in its public key before any signed request is made. A failed check in
    // SetUp keeps the test body from running, so the tests can count on a registered device.
    ASSERT_EQ(Send("POST", "/v1/devices", R"({"publicKey":")" + device_.PublicKeyBase64() + R"("})", false).status,
              200);
  }
  // Closes the API while the stores it uses are still there. After the closing test api_ is
  // already null and this does nothing.
  void TearDown() override { api_.reset(); }

  // Calls the API without any HTTP in between and blocks until it answers. A signed request gets a
  // new nonce and the current time on every call, so sending the same body twice makes two
  // separate requests and not a replay of one.
  ApiResponse Send(const std::string& method, const std::string& target, const std::string& body, bool sign) {
    ApiRequest request{method, target, {}, body, "127.0.0.1"};
    if (sign) {
      using store::server::RequestSigning;
      const int64_t now = static_cast<int64_t>(std::time(nullptr));
      const std::string nonce = RequestSigning::NewNonce();
      request.headers = {
          {RequestSigning::kDeviceHeader, device_.DeviceId()},
          {RequestSigning::kTimestampHeader, std::to_string(now)},
          {RequestSigning::kNonceHeader, nonce},
          {RequestSigning::kSignatureHeader,
           RequestSigning::Sign(device_.SecretKey(), method, target, now, nonce, body)},
      };
    }
    // The callback shares the promise, because get can return here while set_value is still
    // finishing on another thread; a promise on this stack could be gone by then.
    auto answered = std::make_shared<std::promise<ApiResponse>>();
    auto future = answered->get_future();
    api_->Handle(std::move(request), [answered](ApiResponse r) { answered->set_value(std::move(r)); });
    return future.get();
  }

  store::server::DeviceIdentity device_ = store::server::DeviceIdentity::Generate();
  std::shared_ptr<store::RealtimeDatabase> inner_;
  std::shared_ptr<LosingDatabase> db_;
  std::unique_ptr<GameApi> api_;
};

// Sends each request three times. The first raises the count to 1 but is answered 503, the second
// is answered with 1 and counted true, the third with 1 and counted false. The store holds 1 after
// all of them.
TEST_F(LostAnswerTest, ALikeOrReportSentAgainAfterALostAnswerCountsOnce) {
  const std::string id = platform::NewGuid();
  struct Case {
    const char* path;
    const char* counter;
    std::string stored;
  } cases[] = {{"like", "likeCount", "user-ratings/" + id + "/likeCount"},
               {"report", "reportCount", "report/" + id + "/reportCount"}};
  for (const auto& k : cases) {
    const std::string target = "/v1/characters/" + id + "/" + k.path;
    const std::string member = "{\"" + std::string(k.counter) + "\":1,";
    // Set just before the first sending, so that one loses its answer and the two after it do not.
    db_->lost = 1;
    EXPECT_EQ(Send("POST", target, "{}", true).status, 503) << k.path << ": the count's answer was lost";
    EXPECT_EQ(Send("POST", target, "{}", true).body, member + "\"counted\":true}") << k.path << ": sent again";
    EXPECT_EQ(Send("POST", target, "{}", true).body, member + "\"counted\":false}") << k.path << ": a second one";
    // Reads through inner_, so the number checked is the stored one and not one the API reports.
    auto stored = store::testing::Await<Result<std::optional<std::string>>>([&](auto done) {
                    inner_->Get(store::testing::P(k.stored), done);
                  }).value;
    ASSERT_TRUE(stored) << stored.message();
    EXPECT_EQ(*stored, "1") << k.path;
  }
}

// A store answer that comes while the server closes still finds the server there.
TEST_F(LostAnswerTest, ClosingWaitsForTheRequestsUnderWay) {
  // Has to be set before the request goes in, or its count would be answered straight away and
  // nothing would be under way when the closing starts.
  db_->holdCounts = true;
  std::promise<ApiResponse> answered;
  api_->Handle({"GET", "/v1/rates/count?startValue=1500", {}, "", "127.0.0.1"},
               [&answered](ApiResponse r) { answered.set_value(std::move(r)); });
  ASSERT_TRUE(db_->WaitForHeld(1)) << "the store answered";
  std::atomic<bool> closed{false};
  // Closes on a second thread because the reset is expected to block until the held answer is
  // given, and this thread is the one that gives it.
  std::thread closing([&] {
    api_.reset();
    closed = true;
  });
  // Gives a closing that does not wait the time to finish and be noticed by the check below.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(closed) << "closing went on with a request under way";
  // Must come before the join: the closing thread waits for this answer, so joining first would
  // never end.
  db_->ReleaseHeld();
  closing.join();
  EXPECT_EQ(answered.get_future().get().status, 200);
}

}  // namespace
}  // namespace doodle::server
