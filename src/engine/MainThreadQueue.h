#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace doodle::engine {

// Work that arrives on another thread is only appended here; the owner drains it on the main thread.
class MainThreadQueue {
 public:
  void Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
  }

  // Runs everything posted so far, in order; actions posted meanwhile wait for the next drain.
  size_t Drain() {
    std::vector<std::function<void()>> ready;
    {
      std::lock_guard lock(mutex_);
      ready.swap(pending_);
    }
    for (auto& action : ready) action();
    return ready.size();
  }

  size_t Size() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace doodle::engine
