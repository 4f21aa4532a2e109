#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace doodle::store {

// One thread that runs posted actions in order, off the poster's stack. The destructor runs what
// was posted and joins, so nothing it started outlives its owner.
class DeferredWorker {
 public:
  DeferredWorker() = default;
  ~DeferredWorker();
  DeferredWorker(const DeferredWorker&) = delete;
  DeferredWorker& operator=(const DeferredWorker&) = delete;

  void Post(std::function<void()> action);

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;  // started by the first Post
};

}  // namespace doodle::store
