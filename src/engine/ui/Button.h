#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Palette.h"
#include "engine/ui/TextValue.h"

namespace doodle::engine::ui {

// A pressable panel with a label. A click (down and up on it) plays the click sound, squashes the
// button for kPressedFrames frames and runs onClick in order. A button that is not interactable
// still blocks pointers, so a greyed button never lets a click through to what is behind it.
class Button : public Behaviour {
 public:
  static constexpr int kPressedFrames = 2;

  Button() = default;
  explicit Button(TextValue label, std::function<void()> onClick = {});

  TextValue label;
  int fontSize = 32;
  Color fill = palette::Paper;
  Color textColor = palette::Ink;
  Color disabledFill = palette::Stone;
  bool interactable = true;
  std::string clickSound = "click";  // empty: silent
  // A key that clicks the button while it is interactable and not covered (Escape for back or
  // cancel, Return for confirm); none by default.
  Key shortcut = Key::Unknown;
  // Focused first when the screen opens under the keyboard (the screen's main action).
  bool preferFocus = false;
  std::vector<std::function<void()>> onClick;

  void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
  std::string_view DisplayLabel() const;
  // Drawn squashed while true.
  bool IsPressedVisual() const { return pressedFrames_ > 0 || held_; }
  int clickCount() const { return clickCount_; }
  // Runs the click as if pressed (no pointer); ignored when not interactable.
  void Click();

  bool HandlesShortcut(Key key) const override { return key != Key::Unknown && key == shortcut && interactable; }
  void OnShortcut(Key) override { Click(); }
  bool Focusable() const override { return interactable; }
  bool PrefersFocus() const override { return preferFocus || shortcut == Key::Return; }
  void OnSubmit() override { Click(); }
  bool ReceivesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;
  void Update(float dt) override;

 private:
  int pressedFrames_ = 0;
  bool held_ = false;
  int clickCount_ = 0;
};

}  // namespace doodle::engine::ui
