#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Sequence.h"
#include "engine/Time.h"

namespace doodle::engine {

class Behaviour;

using SequenceId = uint64_t;

// Owns the running sequences. A sequence belongs to a behaviour: it pauses while the behaviour is
// inactive and ends when the behaviour is destroyed.
class SequenceRunner {
 public:
  explicit SequenceRunner(const Time& time);
  ~SequenceRunner();
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;

  // Runs the sequence at once up to its first wait. owner may be null (never paused).
  SequenceId Start(Behaviour* owner, Sequence sequence);
  void Stop(SequenceId id);
  void StopOwnedBy(const Behaviour* owner);
  void StopAll();
  bool IsRunning(SequenceId id) const;
  size_t Count() const;

  // Resumes every sequence whose wait is over, in start order.
  void ResumeDue();

  const Time& time() const { return time_; }

 private:
  struct Entry;
  bool IsDue(Entry& entry);
  void Resume(Entry& entry);
  void Finish(Entry& entry);
  void Compact();

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  SequenceId nextId_ = 1;
  int resuming_ = 0;
};

}  // namespace doodle::engine
