#pragma once

#include <vector>

#include "engine/Key.h"
#include "engine/Node.h"

namespace doodle::engine {

class Engine;

// Keyboard focus over the widgets a pointer could reach: Tab / Shift+Tab walk them in draw
// order, arrows move to the nearest one in that direction, Return and Space press the focused
// one. The focus ring shows only while the keyboard is being used; a pointer press hides it.
class KeyboardFocus {
 public:
  explicit KeyboardFocus(Engine& engine) : engine_(engine) {}

  // The focused node, or null when it is gone, covered or no longer focusable.
  Node* Focused() const;
  bool Visible() const { return visible_ && Focused(); }
  // Moves the focus without showing it, e.g. onto a dialog's cancel button as it opens.
  void Focus(Node* node);
  // True when the key was used: a press of the focused widget or a move of the focus.
  bool Submit(Key key);
  bool Navigate(Key key, bool shiftHeld);
  void OnPointerDown() { visible_ = false; }
  // While the keyboard is in use, a screen that just opened gets its first widget focused.
  void AfterInput();

 private:
  std::vector<Node*> Candidates() const;
  bool IsCandidate(Node& node) const;
  // The screen's main action when it has one, else the first in draw order.
  static Node* Preferred(const std::vector<Node*>& candidates);

  Engine& engine_;
  NodeRef focused_;
  bool visible_ = false;
  // Placed by the player or by the screen, not picked when a screen opened.
  bool chosen_ = false;
};

}  // namespace doodle::engine
