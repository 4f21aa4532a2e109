/*
 * Builds the paint scene's nodes in one call each: a named child is added to the parent, given its
 * rectangle, and then fitted with a panel, text, button or image. The component builders all go
 * through AddNode and return the new component, so the caller can go on setting it up or keep a
 * pointer to it. Strings, labels and callbacks are taken by value and moved onward, which spares a
 * copy when the caller passes a temporary.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

// Small builders for the paint scene's nodes, so the layout code reads as a layout.
namespace doodle::paint::widgets {

// Wraps both languages in one value, so the choice between them is left to whoever resolves the
// text.
inline engine::ui::TextValue Both(std::string japanese, std::string english) {
  return engine::ui::MultilingualText{std::move(japanese), std::move(english)};
}

inline engine::Node& AddNode(engine::Node& parent, std::string name, engine::Rect rect) {
  engine::Node& node = parent.AddChild(std::move(name));
  node.SetRect(rect);
  return node;
}

inline engine::ui::Panel& AddPanel(engine::Node& parent, std::string name, engine::Rect rect, engine::Color fill,
                                   bool blocksPointers = false) {
  auto& panel = AddNode(parent, std::move(name), rect).AddComponent<engine::ui::Panel>(fill);
  // Off unless asked for, so a decorative panel is no pointer target; pass true for one that
  // should keep input from what lies beneath.
  panel.raycastTarget = blocksPointers;
  return panel;
}

inline engine::ui::Text& AddText(engine::Node& parent, std::string name, engine::Rect rect, engine::ui::TextValue value,
                                 int size = 32) {
  return AddNode(parent, std::move(name), rect).AddComponent<engine::ui::Text>(std::move(value), size);
}

inline engine::ui::Button& AddButton(engine::Node& parent, std::string name, engine::Rect rect,
                                     engine::ui::TextValue label, std::function<void()> onClick, int size = 32) {
  auto& button = AddNode(parent, std::move(name), rect).AddComponent<engine::ui::Button>(std::move(label));
  button.fontSize = size;
  // An empty std::function throws when called, so it is not registered; the button can still be
  // given a listener later.
  if (onClick) button.AddListener(std::move(onClick));
  return button;
}

inline engine::ui::Image& AddImage(engine::Node& parent, std::string name, engine::Rect rect, engine::Color color) {
  return AddNode(parent, std::move(name), rect).AddComponent<engine::ui::Image>(color);
}

}  // namespace doodle::paint::widgets
