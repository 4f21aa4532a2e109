#include "engine/KeyboardFocus.h"

#include <cmath>
#include <limits>

#include "engine/Behaviour.h"
#include "engine/Engine.h"

namespace doodle::engine {

namespace {

Behaviour* FocusableBehaviour(Node& node) {
  for (auto& behaviour : node.behaviours())
    if (behaviour->ActiveAndEnabled() && behaviour->Focusable()) return behaviour.get();
  return nullptr;
}

void CollectFocusable(Node& node, std::vector<Node*>& found) {
  if (!node.activeSelf() || node.IsDestroyPending()) return;
  if (FocusableBehaviour(node)) found.push_back(&node);
  for (auto& child : node.children()) CollectFocusable(*child, found);
}

// Distance along the direction plus twice the sideways offset, so a widget straight ahead wins
// over a nearer one off to the side; nothing behind counts.
float DirectionalScore(Vec2 from, Vec2 to, Key key) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  float along = 0, across = 0;
  switch (key) {
    case Key::Right: along = dx, across = dy; break;
    case Key::Left: along = -dx, across = dy; break;
    case Key::Down: along = dy, across = dx; break;
    case Key::Up: along = -dy, across = dx; break;
    default: return std::numeric_limits<float>::infinity();
  }
  if (along <= 1) return std::numeric_limits<float>::infinity();
  return along + 2 * std::fabs(across);
}

}  // namespace

bool KeyboardFocus::IsCandidate(Node& node) const {
  return node.activeInHierarchy() && !node.IsDestroyPending() && FocusableBehaviour(node) && engine_.IsReachable(node);
}

Node* KeyboardFocus::Focused() const {
  Node* node = focused_.Get();
  return node && IsCandidate(*node) ? node : nullptr;
}

void KeyboardFocus::Focus(Node* node) {
  focused_ = node ? node->Ref() : NodeRef();
  chosen_ = true;
}

std::vector<Node*> KeyboardFocus::Candidates() const {
  std::vector<Node*> all;
  for (Scene* scene : engine_.scenes().ScenesInDrawOrder())
    if (!scene->isUnloading()) CollectFocusable(scene->root(), all);
  std::vector<Node*> reachable;
  for (Node* node : all)
    if (engine_.IsReachable(*node)) reachable.push_back(node);
  return reachable;
}

bool KeyboardFocus::Submit(Key key) {
  if (key != Key::Return && key != Key::Space) return false;
  Node* node = Focused();
  if (!node) return false;
  // A focus the player never moved does not take Return from the screen's own confirm key.
  if (key == Key::Return && !chosen_ && engine_.ShortcutTarget(key)) return false;
  visible_ = true;
  FocusableBehaviour(*node)->OnSubmit();
  return true;
}

bool KeyboardFocus::Navigate(Key key, bool shiftHeld) {
  const bool tab = key == Key::Tab;
  if (!tab && key != Key::Left && key != Key::Right && key != Key::Up && key != Key::Down) return false;
  const std::vector<Node*> candidates = Candidates();
  if (candidates.empty()) return false;
  visible_ = true;
  Node* current = Focused();
  if (!current) {
    Focus(Preferred(candidates));
    return true;
  }
  if (tab) {
    size_t index = 0;
    while (index < candidates.size() && candidates[index] != current) ++index;
    const size_t count = candidates.size();
    index = shiftHeld ? (index + count - 1) % count : (index + 1) % count;
    Focus(candidates[index]);
    return true;
  }
  const Vec2 from = current->WorldRect().Center();
  Node* best = nullptr;
  float bestScore = std::numeric_limits<float>::infinity();
  for (Node* candidate : candidates) {
    const float score = DirectionalScore(from, candidate->WorldRect().Center(), key);
    if (score < bestScore) bestScore = score, best = candidate;
  }
  if (best) Focus(best);
  return true;
}

void KeyboardFocus::AfterInput() {
  if (!visible_ || Focused()) return;
  const std::vector<Node*> candidates = Candidates();
  if (candidates.empty()) return;
  Focus(Preferred(candidates));
  chosen_ = false;
}

Node* KeyboardFocus::Preferred(const std::vector<Node*>& candidates) {
  for (Node* candidate : candidates)
    if (FocusableBehaviour(*candidate)->PrefersFocus()) return candidate;
  return candidates.front();
}

}  // namespace doodle::engine
