#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "store/RealtimeDatabase.h"

namespace doodle::store::testing {

// A fresh, empty store of the named backend ("sqlite" in a temp folder, "redis" under a key prefix
// of its own on the server named by DOODLE_TEST_REDIS_PORT, "cluster" likewise on the
// cluster named by DOODLE_TEST_REDIS_CLUSTER). nullptr with a reason when unavailable.
struct TestBackend {
  std::unique_ptr<RealtimeDatabase> database;
  // Another client of the same store (same file, same key prefix), as a second process would be.
  std::function<std::unique_ptr<RealtimeDatabase>()> openAnother;
  // Stores a record's text past every check of ours, as another program writing to the store could.
  std::function<void(const std::string& collection, const std::string& id, const std::string& json)> writeRaw;
  // Redis only: every node forgets the scripts it was sent (SCRIPT FLUSH), as after a restart.
  std::function<void()> forgetScripts;
  std::filesystem::path folder;
  std::string skipReason;
  ~TestBackend();
};
std::unique_ptr<TestBackend> MakeTestBackend(const std::string& name);
// The nodes of the cluster scripts/with-redis-cluster started (DOODLE_TEST_REDIS_CLUSTER), or none.
std::vector<std::string> TestClusterNodes();
// A busy test machine can keep a replica from confirming a write for longer than a production
// network would; the tests check what is acknowledged, not how fast.
inline constexpr int kTestReplicaAckTimeoutMs = 1500;

inline DatabasePath P(std::string_view text) { return *DatabasePath::Parse(text); }

// Runs one asynchronous call and waits for its single completion; records where it ran.
template <class T>
struct Awaited {
  T value;
  std::thread::id thread;
};

template <class T, class Start>
Awaited<T> Await(Start start) {
  auto promise = std::make_shared<std::promise<Awaited<T>>>();
  auto future = promise->get_future();
  start([promise](T value) { promise->set_value({std::move(value), std::this_thread::get_id()}); });
  if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) throw std::runtime_error("no completion");
  return future.get();
}

}  // namespace doodle::store::testing
