/*
 * Turns SDL events into calls on the engine's input object, covering mouse, touch, keys,
 * controllers, wheel, dropped files and text. Translate handles one event at a time and passes
 * pointer positions through FromWindow, so SetViewport has to supply the current window size and
 * letterbox first. Between events it remembers the mouse, which pointer number each finger has,
 * and the controllers it opened. ReleaseAll uses the mouse and finger state to end presses that
 * are still held.
 */
#include "app/InputTranslator.h"

#include <algorithm>

namespace doodle::app {

using engine::Key;

// Letters, digits and keypad digits are mapped by their distance from the first of the range, so
// the engine's Key values must run in the same unbroken order. SDLK_c lies 2 past SDLK_a and
// becomes Key::A + 2.
Key KeyFromSdl(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::Keypad1) + (key - SDLK_KP_1));
  // SDL numbers keypad 0 after keypad 9, so it falls outside the range above and needs its own
  // test.
  if (key == SDLK_KP_0) return Key::Keypad0;
  switch (key) {
    case SDLK_ESCAPE:
    // The Android back button arrives as this key and acts like Escape.
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_F11: return Key::F11;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    // Left and right Ctrl become one key, as do the two Shift keys below, so the engine cannot
    // tell the sides apart.
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::Ctrl;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Key::Shift;
    default: return Key::Unknown;
  }
}

namespace {
// Held keys repeat only where repeating is what the player wants; a held Escape must not go back twice.
bool Repeats(Key key) {
  return key == Key::Backspace || key == Key::Delete || key == Key::Left || key == Key::Right || key == Key::Up ||
         key == Key::Down;
}
// Buttons not listed, such as the directional pad's, become Unknown, and Translate drops them.
engine::ControllerButton ButtonFromSdl(Uint8 button) {
  using engine::ControllerButton;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return ControllerButton::A;
    case SDL_CONTROLLER_BUTTON_B: return ControllerButton::B;
    case SDL_CONTROLLER_BUTTON_X: return ControllerButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return ControllerButton::Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return ControllerButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return ControllerButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_BACK: return ControllerButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return ControllerButton::Start;
    default: return ControllerButton::Unknown;
  }
}

// SDL stamps events in milliseconds since it started.
double Seconds(Uint32 timestamp) { return static_cast<double>(timestamp) / 1000.0; }

}  // namespace

// Each controller still in the map holds an open SDL handle, which is given back here; those
// unplugged earlier have already left the map.
InputTranslator::~InputTranslator() {
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
}

// The window size is kept beside the viewport because finger positions arrive as fractions of the
// window and must be multiplied by it.
void InputTranslator::SetViewport(const Viewport& viewport, int windowWidth, int windowHeight) {
  viewport_ = viewport;
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
}

// Gives a finger the lowest free number from 1 up, as 0 is the mouse. With fingers 1 and 2 down,
// lifting the first frees 1, and the next touch gets 1 while the other keeps 2.
int InputTranslator::PointerForFinger(SDL_FingerID finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  // A move or lift of a finger without a recorded press yields -1, and the caller ignores it.
  if (!allocate) return -1;
  int id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
  fingers_[finger] = id;
  return id;
}

// The result tells whether this kind of event belongs to input, not whether anything was pushed:
// an ignored right click still returns true. Only kinds without a case return false.
bool InputTranslator::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events too; their mouse copies would press twice.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
      // The position is also kept for the wheel case, which pushes its steps at the cursor, and
      // for ReleaseAll.
      mousePosition_ = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
      if (mouseDown_)
        input_.PushPointerDown(engine::Input::kMouse, mousePosition_.x, mousePosition_.y,
                               Seconds(event.button.timestamp));
      else
        input_.PushPointerUp(engine::Input::kMouse, mousePosition_.x, mousePosition_.y,
                             Seconds(event.button.timestamp));
      return true;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      mousePosition_ = FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      input_.PushPointerMove(engine::Input::kMouse, mousePosition_.x, mousePosition_.y);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Only a press may claim a number; moves and lifts must find one that is already there.
      const int id = PointerForFinger(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (id < 0) return true;
      // SDL gives touch positions from 0 to 1 across the window. In a window 800 wide, x = 0.25
      // becomes 200 before the letterbox is taken into account.
      const LogicalPoint p = FromWindow(event.tfinger.x * windowWidth_, event.tfinger.y * windowHeight_);
      if (event.type == SDL_FINGERDOWN)
        input_.PushPointerDown(id, p.x, p.y, Seconds(event.tfinger.timestamp));
      else if (event.type == SDL_FINGERMOTION)
        input_.PushPointerMove(id, p.x, p.y);
      else {
        input_.PushPointerUp(id, p.x, p.y);
        // Forgetting the finger frees its number for the next touch, so the lift is pushed while
        // the number is still its own.
        fingers_.erase(event.tfinger.fingerId);
      }
      return true;
    }
    case SDL_KEYDOWN: {
      const Key key = KeyFromSdl(event.key.keysym.sym);
      if (key == Key::Unknown || (event.key.repeat && !Repeats(key))) return true;
      input_.PushKeyDown(key, Seconds(event.key.timestamp));
      return true;
    }
    case SDL_KEYUP: {
      const Key key = KeyFromSdl(event.key.keysym.sym);
      if (key != Key::Unknown) input_.PushKeyUp(key);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // When a controller is added, "which" is a device index, good only for opening it. The
      // removal and button events carry the instance id instead, so that id is the key of the map.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      // SDL counts how often a controller is opened, so closing the duplicate gives back just the
      // extra reference and the stored handle keeps working.
      if (!controllers_.emplace(id, controller).second) {
        SDL_GameControllerClose(controller);  // already open: SDL reports some twice at start
        return true;
      }
      input_.PushControllerAdded(id);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = controllers_.find(event.cdevice.which);
      // A device that was not opened here has nothing to close, and the engine was not told of it.
      if (it == controllers_.end()) return true;
      SDL_GameControllerClose(it->second);
      controllers_.erase(it);
      input_.PushControllerRemoved(event.cdevice.which);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const engine::ControllerButton button = ButtonFromSdl(event.cbutton.button);
      if (button == engine::ControllerButton::Unknown) return true;
      if (event.type == SDL_CONTROLLERBUTTONDOWN)
        input_.PushControllerButtonDown(event.cbutton.which, button, Seconds(event.cbutton.timestamp));
      else
        input_.PushControllerButtonUp(event.cbutton.which, button, Seconds(event.cbutton.timestamp));
      return true;
    }
    case SDL_MOUSEWHEEL: {
      // Steps at the cursor: the paint scene zooms about it with Ctrl held.
      float steps = static_cast<float>(event.wheel.y);
      // With reversed scrolling SDL reports the opposite sign, so it is turned back to make a
      // positive step mean the same in both modes.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      input_.PushWheel(mousePosition_.x, mousePosition_.y, steps);
      return true;
    }
    case SDL_DROPFILE:
      if (event.drop.file) input_.PushDroppedFile(event.drop.file);
      // The receiver of a drop event owns its file name and must free it, once the push is done
      // with it. SDL_free accepts null.
      SDL_free(event.drop.file);
      return true;
    // This text, like that of the plain editing event below, is stored inside the event itself, so
    // nothing is freed.
    case SDL_TEXTINPUT: input_.PushText(event.text.text); return true;
    case SDL_TEXTEDITING: input_.PushComposition(event.edit.text, event.edit.start); return true;
#if SDL_VERSION_ATLEAST(2, 0, 22)
    case SDL_TEXTEDITING_EXT:
      if (event.editExt.text) input_.PushComposition(event.editExt.text, event.editExt.start);
      // The extended event carries its text in separately allocated memory, which has to be freed
      // here like a dropped file's name.
      SDL_free(event.editExt.text);
      return true;
#endif
    default: return false;
  }
}

// Ends the presses still held by the mouse and by fingers; keys and controller buttons are left as
// they are. A second call in a row pushes nothing, since the state is cleared.
void InputTranslator::ReleaseAll() {
  if (mouseDown_) input_.PushPointerUp(engine::Input::kMouse, mousePosition_.x, mousePosition_.y);
  mouseDown_ = false;
  for (auto& [finger, id] : fingers_) {
    // A finger is lifted where the engine last saw it, or at (0, 0) if the engine has no position
    // for it.
    auto position = input_.PointerPosition(id);
    input_.PushPointerUp(id, position ? position->x : 0, position ? position->y : 0);
  }
  // Later moves and lifts of these fingers find no number and are ignored until each one touches
  // again.
  fingers_.clear();
}

}  // namespace doodle::app
