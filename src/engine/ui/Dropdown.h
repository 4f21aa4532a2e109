#pragma once

#include <functional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/TextValue.h"

namespace doodle::engine::ui {

// A closed box showing the chosen option; a tap opens the list below it (each option as tall as
// the box), a tap on an option chooses it, a tap elsewhere closes it.
class Dropdown : public Behaviour {
 public:
  std::vector<TextValue> options;
  int fontSize = 32;
  bool interactable = true;
  std::vector<std::function<void(int)>> onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; runs onValueChanged when it changes.
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  std::string_view CaptionText() const;
  std::string_view OptionText(int index) const;
  bool isExpanded() const { return expanded_; }
  void Open();
  void Close() { expanded_ = false; }
  // The rect of option i in the open list.
  Rect OptionRect(int index) const;

  bool ReceivesPointer() const override { return true; }
  bool ContainsPoint(Vec2 point) const override;
  bool IsOverlay() const override { return expanded_; }
  bool Selectable() const override { return true; }
  void OnPointerClick(const PointerEvent& event) override;
  void OnDeselect() override { Close(); }
  // From the keyboard, Return steps to the next option.
  bool Focusable() const override { return interactable && !options.empty(); }
  void OnSubmit() override { SetValue((value_ + 1) % static_cast<int>(options.size())); }

 private:
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace doodle::engine::ui
