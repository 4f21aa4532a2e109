#include "engine/Input.h"

namespace doodle::engine {

void Input::Push(InputEvent event) {
  if (queue_.size() >= kMaxQueued) return;
  queue_.push_back(std::move(event));
}

namespace {

InputEvent Event(InputEventType type) {
  InputEvent event;
  event.type = type;
  return event;
}

InputEvent PointerAt(InputEventType type, int id, float x, float y) {
  InputEvent event = Event(type);
  event.pointerId = id;
  event.position = {x, y};
  return event;
}

}  // namespace

void Input::PushPointerDown(int id, float x, float y) { Push(PointerAt(InputEventType::PointerDown, id, x, y)); }
void Input::PushPointerUp(int id, float x, float y) { Push(PointerAt(InputEventType::PointerUp, id, x, y)); }
void Input::PushPointerMove(int id, float x, float y) { Push(PointerAt(InputEventType::PointerMove, id, x, y)); }

void Input::PushKeyDown(Key key) {
  InputEvent event = Event(InputEventType::KeyDown);
  event.key = key;
  Push(std::move(event));
}

void Input::PushKeyUp(Key key) {
  InputEvent event = Event(InputEventType::KeyUp);
  event.key = key;
  Push(std::move(event));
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
  for (auto& [id, state] : pointers_)
    if (state.down) ids.push_back(id);
  return ids;
}

std::vector<InputEvent> Input::TakeQueue() {
  std::vector<InputEvent> taken;
  taken.swap(queue_);
  return taken;
}

void Input::BeginFrame() {
  pressed_.fill(false);
  consumed_.fill(false);
  released_.fill(false);
  typed_.clear();
  wheel_ = pendingWheel_;
  wheelPosition_ = pendingWheelPosition_;
  pendingWheel_ = 0;
  dropped_.swap(pendingDropped_);
  pendingDropped_.clear();
  // A lifted touch is gone; the mouse keeps its position for hovering.
  std::erase_if(pointers_, [](const auto& entry) { return entry.first != kMouse && !entry.second.down; });
}

void Input::Apply(const InputEvent& event) {
  size_t key = Index(event.key);
  switch (event.type) {
    case InputEventType::PointerDown: pointers_[event.pointerId] = {event.position, true}; break;
    case InputEventType::PointerUp: pointers_[event.pointerId] = {event.position, false}; break;
    case InputEventType::PointerMove: pointers_[event.pointerId].position = event.position; break;
    case InputEventType::KeyDown:
      if (key < held_.size()) {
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
    case InputEventType::TextComposition: break;
  }
}

}  // namespace doodle::engine
