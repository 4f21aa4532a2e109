#pragma once

#include <string_view>

#include "engine/Geometry.h"
#include "engine/Key.h"
#include "engine/Sequence.h"
#include "engine/SequenceRunner.h"
#include "engine/Time.h"

namespace doodle::engine {

class Engine;
class Input;
class Node;

// Pointer ids: 0 is the mouse, touches use 1 and up.
struct PointerEvent {
  int pointerId = 0;
  Vec2 position;       // canvas coordinates
  Vec2 delta;          // movement since the last event of this pointer
  Vec2 pressPosition;  // where the pointer went down
};

// A component of a node: the game's code lives in these hooks. Awake runs when it is added,
// Start before its first Update, OnDestroy at the end of the frame its node is destroyed in.
class Behaviour {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;
  virtual ~Behaviour() = default;

  Node& node() const { return *node_; }
  Engine& engine() const;
  Input& input() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its node active in the hierarchy: only then it updates and gets events.
  bool ActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed_; }

  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update(float /*dt*/) {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // A named event of an Animator on the same node.
  virtual void OnAnimationEvent(std::string_view /*name*/) {}

  // Pointer input. The top-most node with a behaviour that receives pointers gets the events;
  // it also blocks everything below it (a panel over a button takes the click).
  virtual bool ReceivesPointer() const { return false; }
  virtual bool ContainsPoint(Vec2 point) const;
  // Hit-tested before everything else, e.g. an open drop-down list.
  virtual bool IsOverlay() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  // Down and up on the same node.
  virtual void OnPointerClick(const PointerEvent&) {}
  // Movement of a pointer that went down on this node.
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}

  // Focus: a pointer down on a selectable node selects it; keys and typed text go to the selection.
  virtual bool Selectable() const { return false; }
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual bool WantsTextInput() const { return false; }
  virtual void OnTextInput(std::string_view /*utf8*/) {}
  // IME composition in progress (not yet committed); cursor in code points.
  virtual void OnTextComposition(std::string_view /*utf8*/, int /*cursor*/) {}
  virtual void OnKeyDown(Key) {}

  // Keyboard shortcuts: a key press that no text field takes goes to the top-most behaviour that
  // handles it and that a pointer could reach (a dialog above covers the screen's own shortcuts).
  virtual bool HandlesShortcut(Key) const { return false; }
  virtual void OnShortcut(Key) {}

  // Keyboard focus (Tab, arrows): a focusable widget is pressed by Return or Space while focused;
  // one that prefers focus gets it first when a screen opens under the keyboard.
  virtual bool Focusable() const { return false; }
  virtual bool PrefersFocus() const { return false; }
  virtual void OnSubmit() {}

 private:
  friend class Node;
  friend class Engine;
  void RefreshEnabled();

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool enableNotified_ = false;
  bool started_ = false;
  bool destroyed_ = false;
};

}  // namespace doodle::engine
