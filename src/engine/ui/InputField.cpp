/*
 * Edits one line of UTF-8 text while the field has focus, keeping committed text and the IME
 * composition apart until a commit arrives. Text, composition and key events are ignored without
 * focus. Typed edits end in Changed, and each way of leaving the field ends in EndEdit. The caret
 * is a code point index, so it is turned into a byte offset through Utf8::Offset before the string
 * is touched.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Utf8.h"

namespace doodle::engine::ui {

void InputField::SetText(std::string text) {
  // Sanitized first, so that the length check and the cut work on valid code points.
  text_ = Utf8::Sanitize(text);
  if (characterLimit > 0 && Utf8::Length(text_) > characterLimit) text_ = Utf8::Prefix(text_, characterLimit);
  caret_ = Utf8::Length(text_);
}

void InputField::SetCaret(int caret) { caret_ = std::clamp(caret, 0, Length()); }

int InputField::Length() const { return Utf8::Length(text_); }

std::string InputField::DisplayText() const {
  if (text_.empty() && composition_.empty()) return std::string(placeholder.Resolve(engine().IsJapanese()));
  std::string shown = text_;
  // Inserted into a copy: text_ stays free of the composition until OnTextInput commits it.
  shown.insert(Utf8::Offset(shown, caret_), composition_);
  return shown;
}

void InputField::OnSelect() {
  if (!interactable) return;
  focused_ = true;
}

// Tapping the field again after Return focuses it again (it stayed selected).
void InputField::OnPointerDown(const PointerEvent&) { OnSelect(); }

void InputField::OnDeselect() { EndEdit(); }

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_) return;
  // The commit takes the composition's place. If it stayed, DisplayText would still show it and
  // OnKeyDown would keep ignoring the editing keys.
  composition_.clear();
  Insert(utf8);
}

void InputField::OnTextComposition(std::string_view utf8, int) {
  if (!focused_) return;
  composition_ = Utf8::Sanitize(utf8);
}

void InputField::OnKeyDown(Key key) {
  if (!focused_) return;
  // While the IME composes, its own keys edit the composition, not the text.
  if (!composition_.empty() && key != Key::Escape) return;
  switch (key) {
    case Key::Return: EndEdit(); break;
    case Key::Escape:
      composition_.clear();
      EndEdit();
      break;
    case Key::Backspace:
      if (caret_ > 0) {
        EraseAt(caret_ - 1);
        // EraseAt leaves the caret alone, so it is moved here, before listeners run. Delete needs
        // no such step, as the caret stays in front of the gap.
        --caret_;
        Changed();
      }
      break;
    case Key::Delete:
      if (caret_ < Length()) {
        EraseAt(caret_);
        Changed();
      }
      break;
    case Key::Left: SetCaret(caret_ - 1); break;
    case Key::Right: SetCaret(caret_ + 1); break;
    case Key::Home: caret_ = 0; break;
    case Key::End: caret_ = Length(); break;
    default: break;
  }
}

void InputField::Insert(std::string_view utf8) {
  std::string clean = Utf8::Sanitize(utf8);
  // Control characters (NUL, line breaks, tabs) have no place in a one-line name.
  std::erase_if(clean, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  // With a limit of 10 and 8 code points present, the first 2 of the insertion are kept. The max
  // covers a text already longer than a limit that was lowered later.
  if (characterLimit > 0) clean = Utf8::Prefix(clean, std::max(0, characterLimit - Length()));
  if (clean.empty()) return;
  text_.insert(Utf8::Offset(text_, caret_), clean);
  caret_ += Utf8::Length(clean);
  Changed();
}

void InputField::EraseAt(int index) {
  // Both ends are byte offsets of code point boundaries, so a three-byte kana goes as a whole.
  size_t from = Utf8::Offset(text_, index);
  size_t to = Utf8::Offset(text_, index + 1);
  text_.erase(from, to - from);
}

void InputField::EndEdit() {
  // Return ends the edit but leaves the node selected, so OnDeselect can call this again later;
  // the check keeps onEndEdit from running twice for one edit.
  if (!focused_) return;
  focused_ = false;
  composition_.clear();
  auto listeners = onEndEdit;
  for (auto& listener : listeners)
    if (listener) listener(text_);
}

void InputField::Changed() {
  auto listeners = onValueChanged;
  for (auto& listener : listeners)
    if (listener) listener(text_);
}

void InputField::OnSubmit() { engine().Select(&node()); }

}  // namespace doodle::engine::ui
