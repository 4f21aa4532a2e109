#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Result.h"
#include "store/redis/RedisConnection.h"
#include "store/redis/RedisRouter.h"

namespace doodle::server {

using store::redis::RedisReply;

// Connections to Redis for what the server keeps outside the game's tree: device keys, owners,
// who liked or reported what, seen nonces and rate-limit buckets. One server or a Redis Cluster:
// each worker thread owns a router, and a batch of commands is one pipelined round trip per node.
// A command's key is its first argument (after the script and key count for EVAL); a script
// touching several keys must give them one hash tag.
class RedisPool {
 public:
  using Replies = Result<std::vector<RedisReply>>;
  using Done = std::function<void(Replies)>;

  RedisPool(store::redis::RedisOptions options, int connections);
  ~RedisPool();
  RedisPool(const RedisPool&) = delete;
  RedisPool& operator=(const RedisPool&) = delete;

  void Run(std::vector<std::vector<std::string>> commands, Done done);
  // The slot of a command's key (any for a command without one).
  static int SlotOf(const std::vector<std::string>& command);
  const std::string& KeyPrefix() const { return options_.keyPrefix; }

 private:
  struct Job {
    std::vector<std::vector<std::string>> commands;
    Done done;
  };
  void WorkerLoop();

  store::redis::RedisOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace doodle::server
