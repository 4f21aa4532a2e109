#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "store/online/OnlineBackends.h"

namespace doodle::store {
namespace {

using testing::MakeTestBackend;
using testing::P;

class ReleaseFromCompletionTest : public ::testing::TestWithParam<std::string> {};

// The game drops the online store on the main thread while a completion still holds the last
// reference on a worker: that worker must not be asked to join itself, and what is queued behind
// it still completes once.
TEST_P(ReleaseFromCompletionTest, LastReferenceDroppedInsideACompletion) {
  auto backend = MakeTestBackend(GetParam());
  if (!backend->database) GTEST_SKIP() << backend->skipReason;
  std::shared_ptr<RealtimeDatabase> database(backend->database.release(), &RealtimeDatabase::Release);
  RealtimeDatabase* raw = database.get();

  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::promise<bool> released;
  raw->Get(P("rates/a"), [keep = std::move(database), opened, &released](auto) mutable {
    opened.wait();
    keep.reset();
    released.set_value(RealtimeDatabase::OnWorkerThread());
  });
  std::promise<bool> behind;
  int calls = 0;
  raw->Get(P("rates/b"), [&](Result<std::optional<std::string>> r) {
    ++calls;
    behind.set_value(r.ok());
  });
  gate.set_value();

  auto releasedFuture = released.get_future();
  ASSERT_EQ(releasedFuture.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(releasedFuture.get());
  auto behindFuture = behind.get_future();
  ASSERT_EQ(behindFuture.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(behindFuture.get());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(RealtimeDatabase::OnWorkerThread());
  // The deleting thread is detached; give it a moment to finish before the folder goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

INSTANTIATE_TEST_SUITE_P(Backends, ReleaseFromCompletionTest, ::testing::Values("sqlite", "redis", "cluster"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace doodle::store
