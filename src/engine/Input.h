#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Key.h"

namespace doodle::engine {

enum class InputEventType {
  PointerDown,
  PointerUp,
  PointerMove,
  KeyDown,
  KeyUp,
  TextInput,
  TextComposition,
  ControllerButtonDown,
  ControllerButtonUp,
  ControllerAdded,
  ControllerRemoved
};

// Where an event came from, so several players at one computer can each drive their own part.
enum class InputDevice : uint8_t { Mouse, Touch, Keyboard, Controller };

// The face and shoulder buttons of a game controller (named by the usual layout's positions).
enum class ControllerButton : uint8_t { Unknown, A, B, X, Y, LeftShoulder, RightShoulder, Back, Start };

struct InputEvent {
  InputEventType type = InputEventType::PointerMove;
  int pointerId = 0;
  Vec2 position;  // canvas coordinates
  Key key = Key::Unknown;
  std::string text;  // UTF-8
  int cursor = 0;    // composition cursor, in code points
  InputDevice device = InputDevice::Mouse;
  // The controller's instance id; 0 for the other devices.
  int deviceId = 0;
  ControllerButton button = ControllerButton::Unknown;
  // Seconds on the platform's event clock; 0 when unknown (then only the arrival order counts).
  double timestamp = 0;
};

// Mouse, keyboard, text and touches. The app (or a test) pushes events; the engine handles them
// at the start of the next Step, so every event is seen in the frame it is processed in.
class Input {
 public:
  static constexpr int kMouse = 0;            // touches use ids 1 and up
  static constexpr size_t kMaxQueued = 4096;  // a flood of events drops the excess, never grows

  void Push(InputEvent event);
  void PushPointerDown(int id, float x, float y, double timestamp = 0);
  void PushPointerUp(int id, float x, float y, double timestamp = 0);
  void PushPointerMove(int id, float x, float y, double timestamp = 0);
  void PushKeyDown(Key key, double timestamp = 0);
  void PushKeyUp(Key key, double timestamp = 0);
  // A game controller plugged in or out (its instance id), and its buttons.
  void PushControllerAdded(int controller);
  void PushControllerRemoved(int controller);
  void PushControllerButtonDown(int controller, ControllerButton button, double timestamp = 0);
  void PushControllerButtonUp(int controller, ControllerButton button, double timestamp = 0);
  // Down and up in the same frame, as a quick tap of the key.
  void PushKeyPress(Key key);
  void PushText(std::string utf8);
  void PushComposition(std::string utf8, int cursor = 0);
  // Mouse wheel notches (positive: away from the player) with the cursor at a canvas point.
  // Summed until the next frame; read with WheelSteps / WheelPosition.
  void PushWheel(float x, float y, float steps);
  // A file dropped onto the window (the path as the platform reports it); seen for one frame.
  void PushDroppedFile(std::string path);
  size_t QueuedCount() const { return queue_.size(); }

  // Every event handled this frame, in the order it arrived.
  const std::vector<InputEvent>& FrameEvents() const { return frameEvents_; }
  // The controllers plugged in, in the order they came.
  const std::vector<int>& Controllers() const { return controllers_; }

  // State in the current frame.
  bool IsKeyHeld(Key key) const { return held_[Index(key)]; }
  // False again once something handled this frame's press (a shortcut button, a text field).
  bool WasKeyPressed(Key key) const { return pressed_[Index(key)] && !consumed_[Index(key)]; }
  // Marks this frame's press of the key as handled, so nothing else acts on it.
  void ConsumeKeyPress(Key key) { consumed_[Index(key)] = true; }
  bool WasKeyReleased(Key key) const { return released_[Index(key)]; }
  bool IsPointerDown(int id) const;
  std::optional<Vec2> PointerPosition(int id) const;
  std::vector<int> DownPointers() const;
  // Text typed this frame, committed by the IME.
  const std::string& TypedText() const { return typed_; }
  float WheelSteps() const { return wheel_; }
  Vec2 WheelPosition() const { return wheelPosition_; }
  const std::vector<std::string>& DroppedFiles() const { return dropped_; }
  // True while a text field is selected; the app turns on the platform's text input then.
  bool WantsTextInput() const { return wantsTextInput_; }

 private:
  friend class Engine;
  struct PointerState {
    Vec2 position;
    bool down = false;
  };
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  std::vector<InputEvent> TakeQueue();
  void BeginFrame();
  void Apply(const InputEvent& event);

  std::vector<InputEvent> queue_;
  std::vector<InputEvent> frameEvents_;
  std::vector<int> controllers_;
  std::array<bool, static_cast<size_t>(Key::Count)> held_{}, pressed_{}, released_{}, consumed_{};
  std::map<int, PointerState> pointers_;
  std::string typed_;
  bool wantsTextInput_ = false;
  float wheel_ = 0, pendingWheel_ = 0;
  Vec2 wheelPosition_, pendingWheelPosition_;
  std::vector<std::string> dropped_, pendingDropped_;
};

}  // namespace doodle::engine
