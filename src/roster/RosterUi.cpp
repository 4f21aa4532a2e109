/*
 * Small builders and setters for the roster's widgets. The builders add a child to the given
 * parent, place it and return a node, from which callers take the reference they keep. The setters
 * accept such references and do nothing when the node or the needed component is absent, so
 * screens can leave optional parts unset.
 */
#include "roster/RosterUi.h"

#include <utility>

#include "shell/ShellArt.h"

namespace doodle::roster::rosterui {

namespace ui = engine::ui;
using engine::Node;

// The shell's builders, so a roster panel or label is built the way every other screen's is.
Node& AddPanel(Node& parent, std::string name, engine::Rect rect, engine::Color fill, bool outlined) {
  return shell::art::AddPanel(parent, std::move(name), rect, fill, outlined, false);
}

Node& AddText(Node& parent, std::string name, engine::Rect rect, ui::TextValue value, int fontSize,
              engine::Color color) {
  // The shell's builder returns the text component; its node is passed on so that all builders
  // here return the same type.
  return shell::art::AddText(parent, std::move(name), rect, std::move(value), fontSize, color).node();
}

Node& AddButton(Node& parent, std::string name, engine::Rect rect, ui::TextValue label, std::function<void()> onClick,
                int fontSize) {
  Node& node = parent.AddChild(std::move(name));
  node.SetRect(rect);
  auto& button = node.AddComponent<ui::Button>(std::move(label), std::move(onClick));
  button.fontSize = fontSize;
  return node;
}

Node& AddImage(Node& parent, std::string name, engine::Rect rect) {
  Node& node = parent.AddChild(std::move(name));
  node.SetRect(rect);
  node.AddComponent<ui::Image>();
  return node;
}

Node& AddBackButton(Node& parent, std::string name, engine::Rect rect) {
  Node& back = AddButton(parent, std::move(name), rect, ui::MultilingualText{"もどる", "Back"});
  // Escape acts as a press of this button, so the handler attached to it serves both.
  back.GetComponent<ui::Button>()->shortcut = engine::Key::Escape;
  return back;
}

Node& AddCoinPanel(Node& parent, engine::Rect rect, std::string countName) {
  Node& coins = AddPanel(parent, "CoinPanel", rect);
  AddText(coins, "CoinLabel", {8, 0, 112, 64}, ui::MultilingualText{"コイン", "Coins"}, 32);
  // Returns the count's node, not the panel's, because the number is the part a caller has to
  // update. The label ends at 8 + 112 = 120, where the count begins.
  return AddText(coins, std::move(countName), {120, 0, 112, 64}, "0", 32);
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
  // Replaces the handlers instead of adding to them, including one given to AddButton, so wiring a
  // button twice still runs one action. An empty function just clears the button; storing it would
  // throw std::bad_function_call when invoked.
  button->onClick.clear();
  if (onClick) button->onClick.push_back(std::move(onClick));
}

}  // namespace doodle::roster::rosterui
