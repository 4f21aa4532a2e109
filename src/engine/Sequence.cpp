/*
 * Links nested coroutines into one chain and records what the chain waits for. Awaiting a child
 * switches control to it, and its final awaiter hands control back to the parent. The time and
 * condition awaiters write their wait into the root's promise, where the runner reads it, so the
 * root needs its runner set before it first resumes.
 */
#include "engine/Sequence.h"

#include "engine/SequenceRunner.h"

namespace doodle::engine {

namespace {

const Time& RunnerTime(Sequence::Handle handle) { return handle.promise().root->runner->time(); }

double SafeSeconds(float seconds) { return seconds > 0 ? seconds : 0; }  // also maps NaN to 0

}  // namespace

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle finished) noexcept {
  auto& promise = finished.promise();
  // The root has no parent, so control returns to whoever called resume.
  if (!promise.parent) return std::noop_coroutine();
  promise.root->leaf = promise.parent;
  return promise.parent;
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

// If A awaits B and B awaits C, all share A as root and its leaf is C, so a resume goes straight
// to C.
std::coroutine_handle<> Sequence::await_suspend(Handle awaiting) noexcept {
  auto& child = handle_.promise();
  child.parent = awaiting;
  child.root = awaiting.promise().root;
  child.root->leaf = handle_;
  return handle_;
}

void Sequence::await_resume() const {
  // Carries the child's exception into the parent, at its co_await.
  if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

void NextFrame::await_suspend(Sequence::Handle handle) const {
  auto& wait = handle.promise().root->wait;
  wait.kind = SequenceWait::Kind::Frame;
  wait.frame = RunnerTime(handle).frameCount;
  wait.condition = nullptr;
}

void Seconds::await_suspend(Sequence::Handle handle) const {
  auto& wait = handle.promise().root->wait;
  const Time& now = RunnerTime(handle);
  wait.kind = SequenceWait::Kind::ScaledTime;
  wait.frame = now.frameCount;
  // A wait of 0.5 begun at time 2.0 ends at 2.5. A zero or negative wait is over by time at once,
  // but the frame number still holds it until a later frame.
  wait.time = now.time + SafeSeconds(seconds);
  wait.condition = nullptr;
}

void SecondsRealtime::await_suspend(Sequence::Handle handle) const {
  auto& wait = handle.promise().root->wait;
  const Time& now = RunnerTime(handle);
  wait.kind = SequenceWait::Kind::UnscaledTime;
  wait.frame = now.frameCount;
  wait.time = now.unscaledTime + SafeSeconds(seconds);
  wait.condition = nullptr;
}

void Until::await_suspend(Sequence::Handle handle) {
  auto& wait = handle.promise().root->wait;
  wait.kind = SequenceWait::Kind::Condition;
  wait.frame = RunnerTime(handle).frameCount;
  wait.condition = std::move(condition);
}

}  // namespace doodle::engine
