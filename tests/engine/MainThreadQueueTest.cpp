/*
 * Checks that actions posted to the queue, from another thread or from a running action, wait for
 * Drain and then run in posting order.
 */
#include "engine/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace doodle::engine {
namespace {

TEST(MainThreadQueueTest, RunsPostsFromOtherThreadsOnDrainInOrder) {
  MainThreadQueue queue;
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) queue.Post([&order, i] { order.push_back(i); });
  });
  // Joining first means all 100 posts are in before the checks, whatever the timing.
  worker.join();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(queue.Drain(), 100u);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(MainThreadQueueTest, ActionPostedDuringDrainWaitsForNextDrain) {
  MainThreadQueue queue;
  int runs = 0;
  queue.Post([&] {
    ++runs;
    queue.Post([&] { ++runs; });
  });
  queue.Drain();
  EXPECT_EQ(runs, 1);
  queue.Drain();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace doodle::engine
