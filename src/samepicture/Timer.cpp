/*
 * Counts a time limit down frame by frame and runs queued actions as the remaining seconds pass
 * whole numbers. StartTimer loads limit, queue and callbacks, then Step does the work while the
 * clock is running. Reaching zero does not stop the clock; the owner has to ask IsEnd and call
 * Pause.
 */
#include "samepicture/Timer.h"

#include <algorithm>

namespace doodle::samepicture {

void Timer::StartTimer(float seconds, std::deque<Action> countDownActionQueue, Action onPause, Action onResume) {
  limitSeconds_ = remainSeconds_ = seconds;
  countDownActionQueue_ = std::move(countDownActionQueue);
  onPause_ = std::move(onPause);
  onResume_ = std::move(onResume);
  // Runs the new onResume at once, so the fields above must be set first.
  Resume();
}

void Timer::Resume() {
  running_ = true;
  if (onResume_) onResume_();
}

void Timer::Pause() {
  running_ = false;
  if (onPause_) onPause_();
}

void Timer::Step(float dt) {
  if (!running_) return;
  // The upper bound is raised to 0 because std::clamp needs low <= high, which a negative limit
  // would break.
  remainSeconds_ = std::clamp(remainSeconds_ - dt, 0.0f, std::max(limitSeconds_, 0.0f));
  // With 11 entries the front one is due at 10 seconds or less, the next at 9, and the last at 0.
  // One entry at most leaves per step, so after a long frame the queue catches up over the
  // following steps.
  if (!countDownActionQueue_.empty() && remainSeconds_ <= static_cast<float>(countDownActionQueue_.size()) - 1.0f) {
    // Taken out of the queue before it runs, so an action may itself call StartTimer and replace
    // the queue.
    Action next = std::move(countDownActionQueue_.front());
    countDownActionQueue_.pop_front();
    if (next) next();
  }
}

float Timer::Fill() const {
  // Also avoids dividing by zero before the first StartTimer.
  if (limitSeconds_ <= 0) return 0;
  return std::max(remainSeconds_, 0.0f) / limitSeconds_;
}

}  // namespace doodle::samepicture
