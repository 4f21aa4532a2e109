#pragma once

#include <functional>
#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

// Small builders shared by the roster's widgets and screens, so every panel, label and button of
// the subsystem looks the same.
namespace doodle::roster::rosterui {

engine::Node& AddPanel(engine::Node& parent, std::string name, engine::Rect rect,
                       engine::Color fill = engine::palette::Paper, bool outlined = true);
engine::Node& AddText(engine::Node& parent, std::string name, engine::Rect rect, engine::ui::TextValue value,
                      int fontSize = 32, engine::Color color = engine::palette::Ink);
engine::Node& AddButton(engine::Node& parent, std::string name, engine::Rect rect, engine::ui::TextValue label,
                        std::function<void()> onClick = {}, int fontSize = 32);
engine::Node& AddImage(engine::Node& parent, std::string name, engine::Rect rect);
// The screens' way back: a "Back" button that Escape presses.
engine::Node& AddBackButton(engine::Node& parent, std::string name, engine::Rect rect);
// The player's coins in a panel: a label and the count, whose text node is returned.
engine::Node& AddCoinPanel(engine::Node& parent, engine::Rect rect, std::string countName);

// The component on a node held by a weak reference; null once the node is gone.
template <class T>
T* Component(const engine::NodeRef& ref) {
  engine::Node* node = ref.Get();
  return node ? node->GetComponent<T>() : nullptr;
}

void SetActive(const engine::NodeRef& ref, bool active);
void SetText(const engine::NodeRef& ref, engine::ui::TextValue value);
void SetInteractable(const engine::NodeRef& ref, bool interactable);
// Replaces the button's listeners with this one (none when empty).
void SetOnClick(const engine::NodeRef& ref, std::function<void()> onClick);

}  // namespace doodle::roster::rosterui
