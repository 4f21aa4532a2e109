#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextValue.h"

// The builders every screen is laid out with, so a panel, a label or a button looks the same on
// every screen and the layout code reads as a layout.
//
// Hold a raw widget pointer only for a widget of the screen's own tree that lives as long as the
// holder; anything that may be destroyed first (a list row, another scene's node) is a NodeRef.
namespace doodle::sceneutil::layout {

inline engine::ui::TextValue Both(std::string japanese, std::string english) {
  return engine::ui::MultilingualText{std::move(japanese), std::move(english)};
}

// The art style's outline and darker bottom edge, and whether the panel takes the clicks meant
// for what is behind it (a dialog's card does).
struct PanelLook {
  bool outlined = true;
  bool shadedBottom = true;
  bool blocksPointers = false;
};
// Plain colour: sky bands, strips, fills.
inline constexpr PanelLook kFlat{.outlined = false, .shadedBottom = false};

engine::Node& AddNode(engine::Node& parent, std::string name, engine::Rect rect);
engine::Node& AddPanel(engine::Node& parent, std::string name, engine::Rect rect,
                       engine::Color fill = engine::palette::Paper, PanelLook look = {});
engine::ui::Text& AddText(engine::Node& parent, std::string name, engine::Rect rect, engine::ui::TextValue value,
                          int fontSize = 32, engine::Color color = engine::palette::Ink);
engine::ui::Button& AddButton(engine::Node& parent, std::string name, engine::Rect rect, engine::ui::TextValue label,
                              std::function<void()> onClick = {}, int fontSize = 32);
engine::ui::Image& AddImage(engine::Node& parent, std::string name, engine::Rect rect,
                            engine::Color color = engine::palette::White);
// The screens' way back: a "Back" button that Escape presses.
engine::ui::Button& AddBackButton(engine::Node& parent, std::string name, engine::Rect rect);
// A whole-canvas panel that dims what is behind and takes every click.
engine::Node& AddBackdrop(engine::Node& parent, std::string name);
// The player's coins in a panel: a label and the count, whose text is returned.
engine::ui::Text& AddCoinPanel(engine::Node& parent, engine::Rect rect, std::string countName);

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

}  // namespace doodle::sceneutil::layout
