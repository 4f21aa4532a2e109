/*
 * Turns a script's timed events into engine input, one call to Advance per frame. Each call first
 * releases what the previous call left held, then plays in order the events that have come due, so
 * a click or Shift+Tab spans two calls. The cursor next_ only moves forward, which relies on the
 * events being listed in time order. An event that finds no active node is logged and kept in
 * errors_, and playback goes on.
 */
#include "app/ScriptPlayer.h"

#include <cstdio>

#include "engine/Log.h"

namespace doodle::app {
namespace {

// The match is exact and case-sensitive; a name not in the table gives Key::Unknown, with no entry
// in errors_.
engine::Key KeyFromName(const std::string& name) {
  using engine::Key;
  static const std::pair<const char*, Key> keys[] = {
      {"Escape", Key::Escape}, {"Enter", Key::Return}, {"Backspace", Key::Backspace},
      {"Delete", Key::Delete}, {"Tab", Key::Tab},      {"Left", Key::Left},
      {"Right", Key::Right},   {"Up", Key::Up},        {"Down", Key::Down},
      {"Home", Key::Home},     {"End", Key::End},      {"Space", Key::Space},
      {"F11", Key::F11}};
  for (auto& [text, key] : keys)
    if (name == text) return key;
  return Key::Unknown;
}

}  // namespace

void ScriptPlayer::Advance(double now, engine::Engine& engine) {
  // Releases go out before new events, at the position stored with the press, even if the node has
  // moved since.
  for (const PendingUp& up : pendingUps_) engine.input().PushPointerUp(up.pointer, up.x, up.y);
  pendingUps_.clear();
  if (shiftHeld_) engine.input().PushKeyUp(engine::Key::Shift);
  shiftHeld_ = false;
  const auto& events = script_.events();
  // The 1e-9 absorbs rounding in a clock summed from frame steps: ten steps of 0.1 give
  // 0.9999999999999999, and an event at 1.0 still plays on that frame.
  while (next_ < events.size() && events[next_].at <= now + 1e-9) {
    Play(events[next_], next_, engine);
    ++next_;
  }
}

void ScriptPlayer::Play(const ScriptEvent& event, size_t index, engine::Engine& engine) {
  engine::Input& input = engine.input();
  using Kind = ScriptEvent::Kind;
  switch (event.kind) {
    case Kind::Click:
      input.PushPointerMove(event.pointer, event.x, event.y);
      input.PushPointerDown(event.pointer, event.x, event.y);
      pendingUps_.push_back({event.pointer, event.x, event.y});
      break;
    case Kind::Down: input.PushPointerDown(event.pointer, event.x, event.y); break;
    case Kind::Move: input.PushPointerMove(event.pointer, event.x, event.y); break;
    case Kind::Up: input.PushPointerUp(event.pointer, event.x, event.y); break;
    case Kind::Key:
      // Shift stays down for this frame, so the focus walks backwards.
      if (event.value == "Shift+Tab") {
        input.PushKeyDown(engine::Key::Shift);
        input.PushKeyPress(engine::Key::Tab);
        shiftHeld_ = true;
        break;
      }
      input.PushKeyPress(KeyFromName(event.value));
      break;
    case Kind::Text: input.PushText(event.value); break;
    case Kind::Editing: input.PushComposition(event.value, 0); break;
    case Kind::Screenshot: screenshot_(event.value); break;
    case Kind::ClickNode: {
      // The node is looked up when the event plays, so it may have been created or activated by
      // earlier input.
      engine::Node* node = engine.FindNode(event.value);
      if (!node || !node->activeInHierarchy()) {
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", event.at);
        // The index counts from zero in the script's event list.
        errors_.push_back("script event " + std::to_string(index) + ": no active node \"" + event.value + "\" at " +
                          at + " s");
        engine::Log::Error(errors_.back());
        return;
      }
      const engine::Vec2 centre = node->WorldRect().Center();
      input.PushPointerMove(event.pointer, centre.x, centre.y);
      input.PushPointerDown(event.pointer, centre.x, centre.y);
      pendingUps_.push_back({event.pointer, centre.x, centre.y});
      break;
    }
  }
}

}  // namespace doodle::app
