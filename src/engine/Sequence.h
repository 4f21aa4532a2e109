#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace doodle::engine {

class SequenceRunner;

// What a suspended sequence waits for; the runner checks it once a frame, after Update.
struct SequenceWait {
  enum class Kind { Frame, ScaledTime, UnscaledTime, Condition };
  Kind kind = Kind::Frame;
  int64_t frame = 0;
  double time = 0;
  std::function<bool()> condition;
};

// A timed sequence: a coroutine a behaviour starts with StartSequence and the engine resumes.
//   co_await NextFrame{};  co_await Seconds{0.5f};
//   Until ready{[this] { return ready_; }};  co_await ready;
// Name an Until before awaiting it: GCC 12 destroys a temporary awaiter twice when its lambda
// captures something with a destructor (a shared_ptr), which shows up as a use-after-free.
//   co_await OtherSequence();  // runs the other one to its end first
// A sequence that is never started does nothing; destroying it frees its whole chain of frames.
class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    Sequence get_return_object() {
      leaf = Handle::from_promise(*this);
      return Sequence(leaf);
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    promise_type* root = this;  // the sequence the runner started
    Handle parent;              // the sequence awaiting this one
    // The fields below are used on the root only.
    Handle leaf;  // the innermost sequence of the chain: the one to resume
    SequenceRunner* runner = nullptr;
    SequenceWait wait;
    std::exception_ptr exception;
  };

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  bool Done() const { return !handle_ || handle_.done(); }

  // Awaiting a sequence from another one runs it as a nested step.
  bool await_ready() const noexcept { return Done(); }
  std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
  void await_resume() const;

 private:
  friend class SequenceRunner;
  explicit Sequence(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Resumes at the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

// Resumes once this many seconds of scaled time have passed (at least one frame later).
struct Seconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

// Like Seconds, but in unscaled time: runs on while the game is paused by a time scale of 0.
struct SecondsRealtime {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

// Goes on at once when the condition holds, else resumes in the first frame it holds.
struct Until {
  std::function<bool()> condition;
  bool await_ready() const { return !condition || condition(); }
  void await_suspend(Sequence::Handle handle);
  void await_resume() const noexcept {}
};

}  // namespace doodle::engine
