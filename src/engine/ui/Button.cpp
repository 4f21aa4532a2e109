/*
 * Sends pointer clicks, shortcuts, keyboard submits and direct calls through the one Click, so
 * they share its checks, sound and listeners.
 */
#include "engine/ui/Button.h"

#include "engine/Engine.h"

namespace doodle::engine::ui {

Button::Button(TextValue label, std::function<void()> onClick) : label(std::move(label)) {
  if (onClick) this->onClick.push_back(std::move(onClick));
}

std::string_view Button::DisplayLabel() const { return label.Resolve(engine().IsJapanese()); }

void Button::Click() {
  if (!interactable || !ActiveAndEnabled()) return;
  ++clickCount_;
  // Counted down by Update, so a click without a pointer also shows as pressed.
  pressedFrames_ = kPressedFrames;
  if (!clickSound.empty()) engine().audio().PlaySe(clickSound);
  // A copy: a listener may change the list (or load a scene that rebuilds this button).
  auto listeners = onClick;
  for (auto& listener : listeners)
    if (listener) listener();
}

void Button::OnPointerDown(const PointerEvent&) { held_ = interactable; }

// Clears the hold even if the button stopped being interactable meanwhile.
void Button::OnPointerUp(const PointerEvent&) { held_ = false; }

void Button::OnPointerClick(const PointerEvent&) { Click(); }

void Button::Update(float) {
  if (pressedFrames_ > 0) --pressedFrames_;
}

}  // namespace doodle::engine::ui
