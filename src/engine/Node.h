#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"

namespace doodle::engine {

class Engine;
class Node;

// A weak reference to a node: Get() turns null when the node is freed.
class NodeRef {
 public:
  NodeRef() = default;
  Node* Get() const { return slot_ ? *slot_ : nullptr; }
  // Not freed and not waiting to be destroyed at the end of the frame.
  bool Alive() const;
  explicit operator bool() const { return Get() != nullptr; }
  friend bool operator==(const NodeRef& a, const NodeRef& b) { return a.Get() == b.Get(); }

 private:
  friend class Node;
  explicit NodeRef(std::shared_ptr<Node*> slot) : slot_(std::move(slot)) {}
  std::shared_ptr<Node*> slot_;
};

// A scene object: name, active flag, place in the tree, transform and behaviours.
//
// Layout: a node's rect is placed in its parent's rect. The anchor is a point of the parent's rect
// (0..1 on each axis, (0, 0) top left), the pivot a point of the node's own rect, and position the
// offset from anchor to pivot in canvas pixels (y down). With the defaults (anchor and pivot at the
// top left) position is simply the top-left corner relative to the parent. Scale multiplies down
// the tree; rotation is for drawing only, hit tests ignore it.
class Node {
 public:
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  Vec2 position;
  Vec2 size;
  Vec2 anchor;
  Vec2 pivot;
  Vec2 scale{1, 1};
  float rotation = 0;       // degrees, clockwise on screen, around the pivot
  float alpha = 1;          // multiplies the opacity of everything drawn in this subtree
  bool fillParent = false;  // the rect is the parent's rect; position, size, anchor are ignored

  // Top-left position and size, anchor and pivot at the top left.
  void SetRect(float x, float y, float width, float height);
  void SetRect(Rect rect) { SetRect(rect.x, rect.y, rect.width, rect.height); }
  Rect WorldRect() const;
  Vec2 WorldScale() const;
  float WorldRotation() const;
  float WorldAlpha() const;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  Node& Child(size_t index) const { return *children_.at(index); }
  Node& AddChild(std::string name);
  // Moves this node under another parent, as its last child. Refused (false) for its own subtree.
  bool SetParent(Node& parent);
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }

  // This node or the first descendant with the name, depth first.
  Node* Find(std::string_view name);
  Node* FindChild(std::string_view name) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>, "components are behaviours");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& component = *owned;
    Attach(std::move(owned));
    return component;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& behaviour : behaviours_)
      if (auto* found = dynamic_cast<T*>(behaviour.get())) return found;
    return nullptr;
  }
  // On this node or a descendant, depth first, inactive ones included.
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* found = GetComponent<T>()) return found;
    for (auto& child : children_)
      if (auto* found = child->GetComponentInChildren<T>()) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren() const {
    std::vector<T*> found;
    CollectComponents(found);
    return found;
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  // Destroyed with its subtree at the end of the frame; calling again does nothing.
  void Destroy();
  bool IsDestroyPending() const { return destroyPending_; }

  Engine& engine() const { return *engine_; }
  NodeRef Ref() const { return NodeRef(self_); }

 private:
  friend class Engine;
  friend class SceneManager;
  Node(Engine& engine, std::string name, Node* parent);
  void Attach(std::unique_ptr<Behaviour> behaviour);
  void RefreshEnabledInSubtree();
  template <class T>
  void CollectComponents(std::vector<T*>& found) const {
    for (auto& behaviour : behaviours_)
      if (auto* component = dynamic_cast<T*>(behaviour.get())) found.push_back(component);
    for (auto& child : children_) child->CollectComponents(found);
  }

  Engine* engine_;
  std::string name_;
  Node* parent_;
  bool active_ = true;
  bool destroyPending_ = false;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  std::shared_ptr<Node*> self_;
};

}  // namespace doodle::engine
