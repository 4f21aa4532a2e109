/*
 * Keeps a chosen index and an open or closed state for a list of options. A click on the closed
 * box opens the list; a click while it is open is tested against the option rects. Those rects lie
 * below the node's own rect, so ContainsPoint widens the hit area to match while the list is open.
 * A choice goes through SetValue, which tells the listeners only when the stored index changed.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/Engine.h"

namespace doodle::engine::ui {

void Dropdown::SetValue(int value) {
  int before = value_;
  SetValueWithoutNotify(value);
  if (value_ == before) return;
  // Runs from a copy, so a listener may add or remove entries in onValueChanged without upsetting
  // this loop.
  auto listeners = onValueChanged;
  for (auto& listener : listeners)
    if (listener) listener(value_);
}

void Dropdown::SetValueWithoutNotify(int value) {
  // With three options, 7 becomes 2 and -1 becomes 0. The empty list is split off because
  // std::clamp needs an upper bound that is not below the lower one.
  value_ = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
}

std::string_view Dropdown::CaptionText() const { return OptionText(value_); }

std::string_view Dropdown::OptionText(int index) const {
  if (index < 0 || index >= static_cast<int>(options.size())) return {};
  return options[static_cast<size_t>(index)].Resolve(engine().IsJapanese());
}

void Dropdown::Open() {
  if (interactable && !options.empty()) expanded_ = true;
}

Rect Dropdown::OptionRect(int index) const {
  Rect box = node().WorldRect();
  // With the bottom edge at 140 and a height of 40, option 2 starts at 220.
  return {box.x, box.Bottom() + index * box.height, box.width, box.height};
}

bool Dropdown::ContainsPoint(Vec2 point) const {
  if (node().WorldRect().Contains(point)) return true;
  if (!expanded_) return false;
  for (int i = 0; i < static_cast<int>(options.size()); ++i)
    if (OptionRect(i).Contains(point)) return true;
  return false;
}

void Dropdown::OnPointerClick(const PointerEvent& event) {
  if (!interactable) return;
  if (!expanded_) {
    Open();
    return;
  }
  for (int i = 0; i < static_cast<int>(options.size()); ++i)
    if (OptionRect(i).Contains(event.position)) {
      // Closed before SetValue, so listeners already find the list closed and a listener that
      // opens it again is not overruled.
      Close();
      SetValue(i);
      return;
    }
  Close();
}

}  // namespace doodle::engine::ui
