#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/TextValue.h"

namespace doodle::engine::ui {

// A one-line text entry. Tap to select; typed text (IME commits) goes in at the caret, the IME
// composition shows at the caret until committed; Return or a tap elsewhere ends the edit.
// Lengths and the caret count code points, not bytes; invalid UTF-8 is dropped.
class InputField : public Behaviour {
 public:
  InputField() = default;
  explicit InputField(std::string text) { SetText(std::move(text)); }

  int characterLimit = 0;  // 0: no limit
  int fontSize = 32;
  TextValue placeholder;
  bool interactable = true;
  std::vector<std::function<void(const std::string&)>> onValueChanged;
  std::vector<std::function<void(const std::string&)>> onEndEdit;

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the limit) without running onValueChanged.
  void SetText(std::string text);
  int caret() const { return caret_; }
  void SetCaret(int caret);
  const std::string& composition() const { return composition_; }
  bool isFocused() const { return focused_; }
  int Length() const;
  // What to draw: text with the composition at the caret, or the placeholder when empty.
  std::string DisplayText() const;

  bool ReceivesPointer() const override { return true; }
  bool Selectable() const override { return interactable; }
  // From the keyboard, Return or Space on the focused field starts typing in it.
  bool Focusable() const override { return interactable; }
  void OnSubmit() override;
  bool WantsTextInput() const override { return focused_; }
  void OnPointerDown(const PointerEvent& event) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(std::string_view utf8) override;
  void OnTextComposition(std::string_view utf8, int cursor) override;
  void OnKeyDown(Key key) override;

 private:
  void Insert(std::string_view utf8);
  void EraseAt(int index);
  void EndEdit();
  void Changed();

  std::string text_;
  std::string composition_;
  int caret_ = 0;
  bool focused_ = false;
};

}  // namespace doodle::engine::ui
