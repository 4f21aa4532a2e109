#pragma once

#include <functional>
#include <utility>

namespace doodle::core {

// What to do when an animation ends: runs at most once. It cannot be copied, and it empties
// itself before it runs, so a presenter that reports an end twice continues only once.
class Continuation {
 public:
  Continuation() = default;
  explicit Continuation(std::function<void()> action) : action_(std::move(action)) {}
  Continuation(Continuation&& other) noexcept : action_(std::exchange(other.action_, nullptr)) {}
  Continuation& operator=(Continuation&& other) noexcept {
    action_ = std::exchange(other.action_, nullptr);
    return *this;
  }
  Continuation(const Continuation&) = delete;
  Continuation& operator=(const Continuation&) = delete;

  explicit operator bool() const { return static_cast<bool>(action_); }

  void operator()() {
    std::function<void()> action = std::exchange(action_, nullptr);
    if (action) action();
  }

 private:
  std::function<void()> action_;
};

}  // namespace doodle::core
