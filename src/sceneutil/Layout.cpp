/*
 * Builds widgets on top of one another: AddNode makes a named, placed child, and the other
 * builders put a component on it and set its look. Panels come back as nodes so that children can
 * be added, the rest as their component. The setters at the end work through weak references and
 * do nothing when the node or the wanted component is missing.
 */
#include "sceneutil/Layout.h"

namespace doodle::sceneutil::layout {

namespace ui = engine::ui;
using engine::Node;

Node& AddNode(Node& parent, std::string name, engine::Rect rect) {
  Node& node = parent.AddChild(std::move(name));
  node.SetRect(rect);
  return node;
}

Node& AddPanel(Node& parent, std::string name, engine::Rect rect, engine::Color fill, PanelLook look) {
  Node& node = AddNode(parent, std::move(name), rect);
  auto& panel = node.AddComponent<ui::Panel>(fill);
  panel.outlined = look.outlined;
  panel.shadedBottom = look.shadedBottom;
  // False by default, so a plain panel is not a pointer target; dialogs and backdrops ask for it.
  panel.raycastTarget = look.blocksPointers;
  return node;
}

ui::Text& AddText(Node& parent, std::string name, engine::Rect rect, ui::TextValue value, int fontSize,
                  engine::Color color) {
  auto& text = AddNode(parent, std::move(name), rect).AddComponent<ui::Text>(std::move(value), fontSize);
  text.color = color;
  return text;
}

ui::Button& AddButton(Node& parent, std::string name, engine::Rect rect, ui::TextValue label,
                      std::function<void()> onClick, int fontSize) {
  auto& button = AddNode(parent, std::move(name), rect).AddComponent<ui::Button>(std::move(label), std::move(onClick));
  button.fontSize = fontSize;
  return button;
}

ui::Image& AddImage(Node& parent, std::string name, engine::Rect rect, engine::Color color) {
  return AddNode(parent, std::move(name), rect).AddComponent<ui::Image>(color);
}

// Made without a click action; the caller binds one, for example with SetOnClick.
ui::Button& AddBackButton(Node& parent, std::string name, engine::Rect rect) {
  auto& back = AddButton(parent, std::move(name), rect, Both("もどる", "Back"));
  back.shortcut = engine::Key::Escape;
  return back;
}

// The rectangle is in the parent's coordinates, so the parent should start at the canvas's corner.
// Add it before the content it should lie behind.
Node& AddBackdrop(Node& parent, std::string name) {
  return AddPanel(parent, std::move(name), {0, 0, engine::kCanvasWidth, engine::kCanvasHeight},
                  engine::palette::WithAlpha(engine::palette::Ink, 0.6f),
                  {.outlined = false, .shadedBottom = false, .blocksPointers = true});
}

// Label and count have fixed places and end at 120 + 112 = 232, so `rect` should be at least 232
// wide and 64 high. Only the count's node name is the caller's to choose.
ui::Text& AddCoinPanel(Node& parent, engine::Rect rect, std::string countName) {
  Node& coins = AddPanel(parent, "CoinPanel", rect);
  AddText(coins, "CoinLabel", {8, 0, 112, 64}, Both("コイン", "Coins"));
  return AddText(coins, std::move(countName), {120, 0, 112, 64}, "0");
}

void SetActive(const engine::NodeRef& ref, bool active) {
  if (Node* node = ref.Get()) node->SetActive(active);
}

void SetText(const engine::NodeRef& ref, ui::TextValue value) {
  if (auto* text = Component<ui::Text>(ref)) text->SetText(std::move(value));
}

void SetInteractable(const engine::NodeRef& ref, bool interactable) {
  if (auto* button = Component<ui::Button>(ref)) button->interactable = interactable;
}

void SetOnClick(const engine::NodeRef& ref, std::function<void()> onClick) {
  auto* button = Component<ui::Button>(ref);
  if (!button) return;
  // Clearing first means that binding again, say on each refresh of a screen, does not leave one
  // click running several actions.
  button->onClick.clear();
  if (onClick) button->onClick.push_back(std::move(onClick));
}

}  // namespace doodle::sceneutil::layout
