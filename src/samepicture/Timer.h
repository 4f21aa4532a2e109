#pragma once

#include <deque>
#include <functional>

namespace doodle::samepicture {

// The collecting phase's clock. It runs only between Resume and Pause; each step takes one queued
// action once the remaining seconds are down to the queue's length minus one, so a queue of
// 11 … 1 and an empty action shows each number as that many seconds remain.
class Timer {
 public:
  using Action = std::function<void()>;

  void StartTimer(float seconds, std::deque<Action> countDownActionQueue, Action onPause, Action onResume);
  void Resume();
  void Pause();
  bool IsEnd() const { return remainSeconds_ <= 0; }
  bool IsRunning() const { return running_; }

  // One frame: does nothing while paused.
  void Step(float dt);

  float LimitSeconds() const { return limitSeconds_; }
  float RemainSeconds() const { return remainSeconds_; }
  // The gauge's share, 0 … 1.
  float Fill() const;
  size_t QueuedCount() const { return countDownActionQueue_.size(); }

 private:
  float limitSeconds_ = 0;
  float remainSeconds_ = 0;
  bool running_ = false;
  std::deque<Action> countDownActionQueue_;
  Action onPause_;
  Action onResume_;
};

}  // namespace doodle::samepicture
