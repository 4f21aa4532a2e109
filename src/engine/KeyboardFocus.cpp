#include "engine/KeyboardFocus.h"

#include <algorithm>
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

// How far a move in the arrow's direction goes to reach `to`; nothing behind counts. A widget level
// with the current one (their extents overlap across the move) comes before any off to the side,
// the nearest edge first, so a button in the same row wins over a nearer one a row up; off to the
// side, distance ahead plus twice the sideways offset.
float DirectionalScore(const Rect& from, const Rect& to, Key key) {
  const Vec2 a = from.Center(), b = to.Center();
  float along = 0, across = 0, gap = 0, overlap = 0;
  switch (key) {
    case Key::Right: along = b.x - a.x, across = b.y - a.y, gap = to.x - from.Right(); break;
    case Key::Left: along = a.x - b.x, across = b.y - a.y, gap = from.x - to.Right(); break;
    case Key::Down: along = b.y - a.y, across = b.x - a.x, gap = to.y - from.Bottom(); break;
    case Key::Up: along = a.y - b.y, across = b.x - a.x, gap = from.y - to.Bottom(); break;
    default: return std::numeric_limits<float>::infinity();
  }
  if (key == Key::Left || key == Key::Right)
    overlap = std::min(from.Bottom(), to.Bottom()) - std::max(from.y, to.y);
  else
    overlap = std::min(from.Right(), to.Right()) - std::max(from.x, to.x);
  if (along <= 1) return std::numeric_limits<float>::infinity();
  constexpr float kOffToTheSide = 1e6f;  // beyond any distance on the canvas
  return overlap > 0 ? std::max(gap, 0.0f) : kOffToTheSide + along + 2 * std::fabs(across);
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
  const Rect from = current->WorldRect();
  Node* best = nullptr;
  float bestScore = std::numeric_limits<float>::infinity();
  for (Node* candidate : candidates) {
    const float score = DirectionalScore(from, candidate->WorldRect(), key);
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
