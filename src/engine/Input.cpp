/*
 * Collects input between frames and folds it into the per-frame state that the getters read. The
 * push helpers build an event tagged with its device and append it to one queue, which TakeQueue
 * hands over as a batch. BeginFrame clears what lasts a single frame, and Apply then folds in
 * events one by one, so BeginFrame has to come first or it would wipe the new presses. Wheel steps
 * and dropped files bypass the queue and wait in pending fields until BeginFrame. Held keys,
 * pointers that are down and the controller list carry over between frames.
 */
#include "engine/Input.h"

#include <algorithm>

namespace doodle::engine {

void Input::Push(InputEvent event) {
  // When the queue is full the newest event is lost and those already waiting keep their order.
  if (queue_.size() >= kMaxQueued) return;
  queue_.push_back(std::move(event));
}

namespace {

InputEvent Event(InputEventType type) {
  InputEvent event;
  event.type = type;
  return event;
}

InputEvent PointerAt(InputEventType type, int id, float x, float y, double timestamp) {
  InputEvent event = Event(type);
  event.pointerId = id;
  event.position = {x, y};
  // Id 0 is the mouse, so any other id is tagged as a touch.
  event.device = id == Input::kMouse ? InputDevice::Mouse : InputDevice::Touch;
  event.timestamp = timestamp;
  return event;
}

InputEvent KeyEvent(InputEventType type, Key key, double timestamp) {
  InputEvent event = Event(type);
  event.key = key;
  event.device = InputDevice::Keyboard;
  event.timestamp = timestamp;
  return event;
}

InputEvent ControllerEvent(InputEventType type, int controller, ControllerButton button, double timestamp) {
  InputEvent event = Event(type);
  event.device = InputDevice::Controller;
  event.deviceId = controller;
  event.button = button;
  event.timestamp = timestamp;
  return event;
}

}  // namespace

void Input::PushPointerDown(int id, float x, float y, double timestamp) {
  Push(PointerAt(InputEventType::PointerDown, id, x, y, timestamp));
}
void Input::PushPointerUp(int id, float x, float y, double timestamp) {
  Push(PointerAt(InputEventType::PointerUp, id, x, y, timestamp));
}
void Input::PushPointerMove(int id, float x, float y, double timestamp) {
  Push(PointerAt(InputEventType::PointerMove, id, x, y, timestamp));
}

void Input::PushKeyDown(Key key, double timestamp) { Push(KeyEvent(InputEventType::KeyDown, key, timestamp)); }
void Input::PushKeyUp(Key key, double timestamp) { Push(KeyEvent(InputEventType::KeyUp, key, timestamp)); }

void Input::PushControllerAdded(int controller) {
  Push(ControllerEvent(InputEventType::ControllerAdded, controller, ControllerButton::Unknown, 0));
}
void Input::PushControllerRemoved(int controller) {
  Push(ControllerEvent(InputEventType::ControllerRemoved, controller, ControllerButton::Unknown, 0));
}
void Input::PushControllerButtonDown(int controller, ControllerButton button, double timestamp) {
  Push(ControllerEvent(InputEventType::ControllerButtonDown, controller, button, timestamp));
}
void Input::PushControllerButtonUp(int controller, ControllerButton button, double timestamp) {
  Push(ControllerEvent(InputEventType::ControllerButtonUp, controller, button, timestamp));
}

void Input::PushKeyPress(Key key) {
  PushKeyDown(key);
  PushKeyUp(key);
}

void Input::PushText(std::string utf8) {
  InputEvent event = Event(InputEventType::TextInput);
  event.text = std::move(utf8);
  Push(std::move(event));
}

void Input::PushComposition(std::string utf8, int cursor) {
  InputEvent event = Event(InputEventType::TextComposition);
  event.text = std::move(utf8);
  event.cursor = cursor;
  Push(std::move(event));
}

void Input::PushWheel(float x, float y, float steps) {
  // Steps add up while the position is overwritten: 1, 2 and -1 before a frame give 2 steps at the
  // last point.
  pendingWheel_ += steps;
  pendingWheelPosition_ = {x, y};
}

void Input::PushDroppedFile(std::string path) {
  if (pendingDropped_.size() < kMaxQueued) pendingDropped_.push_back(std::move(path));
}

bool Input::IsPointerDown(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.down;
}

std::optional<Vec2> Input::PointerPosition(int id) const {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return std::nullopt;
  return it->second.position;
}

std::vector<int> Input::DownPointers() const {
  std::vector<int> ids;
  // The map is sorted by id, so the mouse comes first and touches follow in ascending order.
  for (auto& [id, state] : pointers_)
    if (state.down) ids.push_back(id);
  return ids;
}

std::vector<InputEvent> Input::TakeQueue() {
  // The swap leaves last frame's events in queue_, where the clear discards them. The caller gets
  // a copy, so events pushed while it walks the batch wait for the next one.
  frameEvents_.swap(queue_);
  queue_.clear();
  return frameEvents_;
}

void Input::BeginFrame() {
  pressed_.fill(false);
  consumed_.fill(false);
  released_.fill(false);
  typed_.clear();
  wheel_ = pendingWheel_;
  // The pending position is not reset, so a frame without scrolling still reports the last
  // scroll's point.
  wheelPosition_ = pendingWheelPosition_;
  pendingWheel_ = 0;
  // Last frame's paths move to the pending list and are cleared there, so each path is visible for
  // one frame.
  dropped_.swap(pendingDropped_);
  pendingDropped_.clear();
  // A lifted touch is gone; the mouse keeps its position for hovering.
  std::erase_if(pointers_, [](const auto& entry) { return entry.first != kMouse && !entry.second.down; });
}

void Input::Apply(const InputEvent& event) {
  size_t key = Index(event.key);
  switch (event.type) {
    case InputEventType::PointerDown: pointers_[event.pointerId] = {event.position, true}; break;
    // The entry stays with down false, so a lifted touch's last position can be read until the
    // next BeginFrame.
    case InputEventType::PointerUp: pointers_[event.pointerId] = {event.position, false}; break;
    // Only the position changes, so a drag stays down; an unseen pointer gets an entry that is not
    // down, as for a hovering mouse.
    case InputEventType::PointerMove: pointers_[event.pointerId].position = event.position; break;
    case InputEventType::KeyDown:
      if (key < held_.size()) {
        // A repeated KeyDown for a key already held is not a new press. A down and up in one frame
        // leaves pressed and released set but held false.
        if (!held_[key]) pressed_[key] = true;
        held_[key] = true;
      }
      break;
    case InputEventType::KeyUp:
      if (key < held_.size()) {
        held_[key] = false;
        released_[key] = true;
      }
      break;
    case InputEventType::TextInput: typed_ += event.text; break;
    case InputEventType::ControllerAdded:
      // A controller announced twice is listed once and keeps its place.
      if (std::find(controllers_.begin(), controllers_.end(), event.deviceId) == controllers_.end())
        controllers_.push_back(event.deviceId);
      break;
    case InputEventType::ControllerRemoved: std::erase(controllers_, event.deviceId); break;
    // These leave no state here; they are seen only as events, through FrameEvents.
    case InputEventType::TextComposition:
    case InputEventType::ControllerButtonDown:
    case InputEventType::ControllerButtonUp: break;
  }
}

}  // namespace doodle::engine
