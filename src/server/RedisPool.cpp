/*
 * Runs batches of Redis commands on worker threads, so the caller of Run does not wait for the
 * network. Run queues a batch under the mutex, and a worker takes it, tags each command with its
 * slot, sends it through its own router and calls done on the worker's thread.
 */
#include "server/RedisPool.h"

#include "engine/Log.h"
#include "store/redis/RedisSlot.h"

namespace doodle::server {

RedisPool::RedisPool(store::redis::RedisOptions options, int connections) : options_(std::move(options)) {
  for (int i = 0; i < std::max(connections, 1); ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

RedisPool::~RedisPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or a worker about to wait could miss the wake-up and join would hang.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
}

void RedisPool::Run(std::vector<std::vector<std::string>> commands, Done done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(commands), std::move(done)});
  }
  wake_.notify_one();
}

int RedisPool::SlotOf(const std::vector<std::string>& command) {
  if (command.size() < 2) return 0;
  const bool script = command[0] == "EVAL" || command[0] == "EVALSHA";
  if (!script) return store::redis::RedisSlot::Of(command[1]);
  // For EVAL script 1 k the key is the fourth word; a key count of 0 leaves no key to hash.
  return command.size() > 3 && command[2] != "0" ? store::redis::RedisSlot::Of(command[3]) : 0;
}

void RedisPool::WorkerLoop() {
  store::redis::RedisRouter router(options_);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping alone does not end a worker: queued jobs are finished first.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    std::vector<store::redis::SlotCommand> commands;
    commands.reserve(job.commands.size());
    for (auto& command : job.commands) {
      const int slot = SlotOf(command);
      commands.push_back({slot, std::move(command)});
    }
    Replies replies = router.RunAll(commands);
    if (!replies) replies = Error{"redis: " + replies.message()};
    if (replies)
      for (const auto& reply : *replies)
        if (reply.type == RedisReply::Type::Error) {
          replies = Error{"redis: " + reply.text};
          // The assignment replaced the vector being iterated, so the loop must end here.
          break;
        }
    job.done(std::move(replies));
  }
}

}  // namespace doodle::server
