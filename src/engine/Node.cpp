/*
 * Implements the scene tree: where a node sits on the canvas, whether it is active and who owns
 * it. World values are worked out from the parent chain on each call, so no cached value can go
 * stale after a move. A parent owns its children through unique_ptr, so moving a node means
 * handing that pointer over. A change of active state or parent ends in a walk that refreshes the
 * behaviours of the subtree, while destruction is queued with the engine.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/Engine.h"

namespace doodle::engine {

bool NodeRef::Alive() const {
  Node* node = Get();
  return node && !node->IsDestroyPending();
}

Node::Node(Engine& engine, std::string name, Node* parent)
    : engine_(&engine), name_(std::move(name)), parent_(parent), self_(std::make_shared<Node*>(this)) {}

// The slot shared with the NodeRefs is cleared first, so they read null even while children and
// behaviours are being destroyed.
Node::~Node() {
  *self_ = nullptr;
  // Children first, then behaviours, so no behaviour outlives a node it points into.
  children_.clear();
  behaviours_.clear();
}

void Node::SetRect(float x, float y, float width, float height) {
  position = {x, y};
  size = {width, height};
  anchor = {0, 0};
  pivot = {0, 0};
  fillParent = false;
}

// Anchor point plus scaled position gives the pivot's place, and the scaled size is laid around
// it. With a parent rect of {100, 0, 200, 100} at scale 1, anchor and pivot (0.5, 0.5), position
// (10, 0), size (40, 20) and own scale 2, the pivot lands at (210, 50) and the result is {170, 30,
// 80, 40}. Own scale enlarges the size, not the offset.
Rect Node::WorldRect() const {
  Rect parentRect = parent_ ? parent_->WorldRect() : Rect{0, 0, kCanvasWidth, kCanvasHeight};
  if (fillParent) return parentRect;
  Vec2 parentScale = parent_ ? parent_->WorldScale() : Vec2{1, 1};
  Vec2 ownScale{parentScale.x * scale.x, parentScale.y * scale.y};
  Vec2 anchorPoint{parentRect.x + anchor.x * parentRect.width, parentRect.y + anchor.y * parentRect.height};
  Vec2 pivotPoint{anchorPoint.x + position.x * parentScale.x, anchorPoint.y + position.y * parentScale.y};
  float width = size.x * ownScale.x;
  float height = size.y * ownScale.y;
  return {pivotPoint.x - pivot.x * width, pivotPoint.y - pivot.y * height, width, height};
}

Vec2 Node::WorldScale() const {
  Vec2 parentScale = parent_ ? parent_->WorldScale() : Vec2{1, 1};
  return {parentScale.x * scale.x, parentScale.y * scale.y};
}

float Node::WorldRotation() const { return (parent_ ? parent_->WorldRotation() : 0) + rotation; }

float Node::WorldAlpha() const { return (parent_ ? parent_->WorldAlpha() : 1) * alpha; }

bool Node::activeInHierarchy() const {
  for (const Node* node = this; node; node = node->parent_)
    if (!node->active_) return false;
  return true;
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  RefreshEnabledInSubtree();
}

void Node::RefreshEnabledInSubtree() {
  // Copies: OnEnable may add behaviours or children.
  std::vector<Behaviour*> behaviours;
  for (auto& behaviour : behaviours_) behaviours.push_back(behaviour.get());
  for (Behaviour* behaviour : behaviours) behaviour->RefreshEnabled();
  // Copied only after the behaviours have run, so children they add are visited too.
  std::vector<Node*> children;
  for (auto& child : children_) children.push_back(child.get());
  for (Node* child : children) child->RefreshEnabledInSubtree();
}

Node& Node::AddChild(std::string name) {
  children_.push_back(std::unique_ptr<Node>(new Node(*engine_, std::move(name), this)));
  children_.back()->destroyPending_ = destroyPending_;
  return *children_.back();
}

bool Node::SetParent(Node& parent) {
  // A root cannot be moved and gives false; the current parent gives true and keeps the sibling
  // order.
  if (!parent_ || &parent == parent_) return parent_ == &parent;
  for (const Node* node = &parent; node; node = node->parent_)
    if (node == this) return false;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& child) { return child.get() == this; });
  // Ownership is taken out before the erase, which would otherwise free this node.
  std::unique_ptr<Node> moved = std::move(*it);
  siblings.erase(it);
  parent_ = &parent;
  parent.children_.push_back(std::move(moved));
  RefreshEnabledInSubtree();
  return true;
}

size_t Node::SiblingIndex() const {
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& child) { return child.get() == this; });
  return static_cast<size_t>(it - siblings.begin());
}

void Node::SetSiblingIndex(size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  size_t from = SiblingIndex();
  // The list holds at least this node, so the subtraction cannot wrap. The index is the final
  // place: moving A to 2 in A, B, C, D gives B, C, A, D.
  index = std::min(index, siblings.size() - 1);
  if (from == index) return;
  std::unique_ptr<Node> moved = std::move(siblings[from]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(moved));
}

void Node::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->children_.size() - 1);
}

Node* Node::Find(std::string_view name) {
  if (name_ == name) return this;
  for (auto& child : children_)
    if (Node* found = child->Find(name)) return found;
  return nullptr;
}

Node* Node::FindChild(std::string_view name) const {
  for (auto& child : children_)
    if (child->name_ == name) return child.get();
  return nullptr;
}

// Awake runs even on an inactive node, once node_ is set and the behaviour registered.
// destroyPending_ is read after it, so a change made during Awake counts.
void Node::Attach(std::unique_ptr<Behaviour> behaviour) {
  Behaviour& added = *behaviour;
  added.node_ = this;
  behaviours_.push_back(std::move(behaviour));
  engine_->Register(added);
  added.Awake();
  if (destroyPending_) {
    // Added to a node that is going away: it never starts.
    added.destroyed_ = true;
    engine_->sequences().StopOwnedBy(&added);
    return;
  }
  added.RefreshEnabled();
}

void Node::Destroy() { engine_->QueueDestroy(*this); }

}  // namespace doodle::engine
