#include "store/DeferredWorker.h"

#include "store/RealtimeDatabase.h"

namespace doodle::store {

DeferredWorker::~DeferredWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DeferredWorker::Post(std::function<void()> action) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
}

void DeferredWorker::Loop() {
  // Its actions are completions like any other: one may drop the last reference to a database.
  RealtimeDatabase::MarkWorkerThread();
  while (true) {
    std::function<void()> action;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      action = std::move(queue_.front());
      queue_.pop_front();
    }
    action();
  }
}

}  // namespace doodle::store
