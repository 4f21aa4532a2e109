/*
 * Drives sequences from their start to their end, one resume per wait. Start runs a sequence to
 * its first wait, then each ResumeDue pass checks the recorded waits and resumes those that are
 * over. Stopping or ending marks an entry dead, and Compact erases dead entries only when
 * resuming_ is 0, because Start and the Stop methods can be called from inside a running sequence.
 */
#include "engine/SequenceRunner.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Log.h"

namespace doodle::engine {

namespace {
// Float frame times summed up miss exact sums by a hair; a wait of 0.5 s must end on frame 30.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// Held through a unique_ptr, so a reference to an entry survives growth of entries_ during a
// nested Start.
struct SequenceRunner::Entry {
  SequenceId id = 0;
  Behaviour* owner = nullptr;
  Sequence sequence;
  bool running = false;
  bool stopped = false;
  bool dead = false;
};

SequenceRunner::SequenceRunner(const Time& time) : time_(time) {}

SequenceRunner::~SequenceRunner() { StopAll(); }

SequenceId SequenceRunner::Start(Behaviour* owner, Sequence sequence) {
  // Ids count up from 1, so 0 tells the caller that nothing was started.
  if (sequence.Done()) return 0;
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->owner = owner;
  entry->sequence = std::move(sequence);
  // Needed before the first resume, because the awaiters read the clock through the root's runner.
  entry->sequence.handle_.promise().runner = this;
  Entry& started = *entry;
  entries_.push_back(std::move(entry));
  // Copied out now, since a sequence that ends in its first run is erased by Compact below.
  SequenceId id = started.id;
  Resume(started);
  if (resuming_ == 0) Compact();
  return id;
}

void SequenceRunner::Stop(SequenceId id) {
  for (auto& entry : entries_)
    if (entry->id == id && !entry->dead) {
      entry->stopped = true;
      // A running coroutine must not be destroyed under its own feet, so it is only flagged here
      // and Resume finishes it when control comes back.
      if (!entry->running) Finish(*entry);
    }
  if (resuming_ == 0) Compact();
}

void SequenceRunner::StopOwnedBy(const Behaviour* owner) {
  for (auto& entry : entries_)
    if (entry->owner == owner && !entry->dead) {
      entry->stopped = true;
      if (!entry->running) Finish(*entry);
    }
  if (resuming_ == 0) Compact();
}

void SequenceRunner::StopAll() {
  for (auto& entry : entries_)
    if (!entry->dead) {
      entry->stopped = true;
      if (!entry->running) Finish(*entry);
    }
  if (resuming_ == 0) Compact();
}

bool SequenceRunner::IsRunning(SequenceId id) const {
  return std::any_of(entries_.begin(), entries_.end(), [id](auto& e) { return e->id == id && !e->dead; });
}

size_t SequenceRunner::Count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; });
}

void SequenceRunner::ResumeDue() {
  ++resuming_;
  // Sequences started during this pass already ran to their first wait.
  const size_t count = entries_.size();
  // Goes by index because a resumed sequence may start another and reallocate entries_. Nothing is
  // erased while resuming_ is above 0, so count stays in range.
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = *entries_[i];
    if (entry.dead || entry.running) continue;
    // A paused sequence keeps its absolute deadline, so a timed wait that ran out during the pause
    // is due in the first pass after it.
    if (entry.owner && !entry.owner->ActiveAndEnabled()) continue;
    if (IsDue(entry)) Resume(entry);
  }
  --resuming_;
  if (resuming_ == 0) Compact();
}

bool SequenceRunner::IsDue(Entry& entry) {
  const SequenceWait& wait = entry.sequence.handle_.promise().wait;
  if (wait.frame >= time_.frameCount) return false;  // never twice in the frame it waited in
  switch (wait.kind) {
    case SequenceWait::Kind::Frame: return true;
    case SequenceWait::Kind::ScaledTime: return time_.time + kTimeSlack >= wait.time;
    case SequenceWait::Kind::UnscaledTime: return time_.unscaledTime + kTimeSlack >= wait.time;
    case SequenceWait::Kind::Condition: try { return !wait.condition || wait.condition();
      } catch (const std::exception& error) {
        Log::Error(std::string("a sequence's wait condition failed: ") + error.what());
      } catch (...) {
        Log::Error("a sequence's wait condition failed");
      }
      // A condition that throws ends its sequence. Finish frees the promise that wait refers to,
      // so it must not be read after this.
      entry.stopped = true;
      Finish(entry);
      return false;
  }
  return false;
}

void SequenceRunner::Resume(Entry& entry) {
  auto& root = entry.sequence.handle_.promise();
  entry.running = true;
  ++resuming_;
  // Resumes the innermost sequence; finished children hand control up to their parents within this
  // same call.
  root.leaf.resume();
  --resuming_;
  entry.running = false;
  if (entry.stopped || entry.sequence.handle_.done()) Finish(entry);
}

void SequenceRunner::Finish(Entry& entry) {
  if (entry.dead) return;
  // Set before the frames are freed, so a Stop call from a destructor in them finds the entry
  // already dead.
  entry.dead = true;
  auto& root = entry.sequence.handle_.promise();
  if (entry.sequence.handle_.done() && root.exception) {
    try {
      std::rethrow_exception(root.exception);
    } catch (const std::exception& error) {
      Log::Error(std::string("a sequence ended with an error: ") + error.what());
    } catch (...) {
      Log::Error("a sequence ended with an unknown error");
    }
  }
  // Frees the whole chain of frames, nested sequences included.
  Sequence ended = std::move(entry.sequence);
}

void SequenceRunner::Compact() {
  std::erase_if(entries_, [](const auto& entry) { return entry->dead; });
}

}  // namespace doodle::engine
