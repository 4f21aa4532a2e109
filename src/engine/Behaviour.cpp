/*
 * Connects a component to its node's engine and tracks whether it is effectively enabled. OnEnable
 * and OnDisable are sent only when that state differs from the one last notified. The engine is
 * reached through the node, so the behaviour must be attached before it uses time, input or
 * sequences.
 */
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/Node.h"

namespace doodle::engine {

Engine& Behaviour::engine() const { return node_->engine(); }

Input& Behaviour::input() const { return engine().input(); }

const Time& Behaviour::time() const { return engine().time(); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  RefreshEnabled();
}

bool Behaviour::ActiveAndEnabled() const { return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy(); }

void Behaviour::RefreshEnabled() {
  bool now = ActiveAndEnabled();
  if (now == enableNotified_) return;
  // Stored before the hook runs: if OnEnable disables the behaviour, the nested call sees the
  // change and sends OnDisable.
  enableNotified_ = now;
  if (now) {
    OnEnable();
  } else {
    OnDisable();
  }
}

// Started with this behaviour as owner, which lets the engine stop it on destruction.
SequenceId Behaviour::StartSequence(Sequence sequence) { return engine().sequences().Start(this, std::move(sequence)); }

void Behaviour::StopSequence(SequenceId id) { engine().sequences().Stop(id); }

void Behaviour::StopAllSequences() { engine().sequences().StopOwnedBy(this); }

bool Behaviour::ContainsPoint(Vec2 point) const { return node_->WorldRect().Contains(point); }

}  // namespace doodle::engine
