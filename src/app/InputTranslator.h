#pragma once

#include <SDL.h>

#include <map>

#include "app/Viewport.h"
#include "engine/Input.h"
#include "engine/Key.h"

namespace doodle::app {

engine::Key KeyFromSdl(SDL_Keycode key);

// SDL mouse, touch, keyboard and text events into the engine's input queue, in canvas coordinates.
class InputTranslator {
 public:
  explicit InputTranslator(engine::Input& input) : input_(input) {}
  ~InputTranslator();
  InputTranslator(const InputTranslator&) = delete;
  InputTranslator& operator=(const InputTranslator&) = delete;

  void SetViewport(const Viewport& viewport, int windowWidth, int windowHeight);
  // True when the event was input (consumed).
  bool Translate(const SDL_Event& event);
  // Lets go of every held pointer, e.g. when the window loses focus mid-drag.
  void ReleaseAll();

 private:
  LogicalPoint FromWindow(float x, float y) const { return viewport_.WindowToLogical(x, y); }
  int PointerForFinger(SDL_FingerID finger, bool allocate);

  engine::Input& input_;
  Viewport viewport_;
  int windowWidth_ = Viewport::kLogicalWidth, windowHeight_ = Viewport::kLogicalHeight;
  std::map<SDL_FingerID, int> fingers_;  // SDL finger → engine pointer id 1..
  // Open game controllers by instance id; plugged in and out at any time.
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  bool mouseDown_ = false;
  LogicalPoint mousePosition_;
};

}  // namespace doodle::app
