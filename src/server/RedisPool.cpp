#include "server/RedisPool.h"

#include "engine/Log.h"

namespace doodle::server {

RedisPool::RedisPool(store::redis::RedisOptions options, int connections) : options_(std::move(options)) {
  for (int i = 0; i < std::max(connections, 1); ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

RedisPool::~RedisPool() {
  {
    std::lock_guard lock(mutex_);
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

void RedisPool::WorkerLoop() {
  store::redis::RedisConnection connection(options_);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!connection.Connected()) {
      connection.Disconnect();
      if (Status connected = connection.Connect(); !connected) {
        job.done(Error{"redis: " + connected.message()});
        continue;
      }
    }
    auto replies = connection.Pipeline(job.commands);
    if (replies)
      for (const auto& reply : *replies)
        if (reply.type == RedisReply::Type::Error) {
          replies = Error{"redis: " + reply.text};
          break;
        }
    job.done(std::move(replies));
  }
}

}  // namespace doodle::server
