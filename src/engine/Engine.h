#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/AudioService.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/KeyboardFocus.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/SequenceRunner.h"
#include "engine/Time.h"

namespace doodle::engine {

class Animator;

// Platform services handed to the engine; scenes reach them through engine().services().
// A missing clock or audio falls back to a fixed test clock and silence.
struct Services {
  Clock* clock = nullptr;
  AudioService* audio = nullptr;
  // Chooses the Japanese text of bilingual widgets; English when unset or false.
  std::function<bool()> isJapanese;
};

// The frame loop. Step(dt) is one frame: scene loads advance → input events → Start / Update of
// active behaviours in creation order → due sequences → animators and their events → physics
// (hooked in by whoever owns a world) → destroyed nodes and unloaded scenes go away.
class Engine {
 public:
  explicit Engine(Services services = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void Step(float dt);

  SceneManager& scenes() { return scenes_; }
  const SceneManager& scenes() const { return scenes_; }
  Input& input() { return input_; }
  const Time& time() const { return time_; }
  // 0 pauses scaled time; negative or not-a-number values are refused (the scale stays).
  void SetTimeScale(float scale);
  SequenceRunner& sequences() { return sequences_; }

  const Services& services() const { return services_; }
  Clock& clock() const { return *services_.clock; }
  AudioService& audio() const { return *services_.audio; }
  bool IsJapanese() const { return services_.isJapanese && services_.isJapanese(); }

  // Across loaded scenes in draw order.
  Node* FindNode(std::string_view name) const;
  template <class T>
  T* FindComponent() const {
    for (Scene* scene : scenes_.ScenesInDrawOrder())
      if (T* found = scene->root().GetComponentInChildren<T>()) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents() const {
    std::vector<T*> found;
    for (Scene* scene : scenes_.ScenesInDrawOrder())
      for (T* component : scene->root().GetComponentsInChildren<T>()) found.push_back(component);
    return found;
  }

  // The node that would get a pointer at this canvas point: the top-most active node with a
  // behaviour that receives pointers (open overlays first, then later scenes, later siblings,
  // children over parents).
  Node* HitTest(Vec2 point) const;
  Node* Selected() const { return selected_.Get(); }
  // The behaviour a press of the key would go to: the top-most one handling it as a shortcut
  // (later scenes, later siblings, children over parents) that is not covered at its centre.
  Behaviour* ShortcutTarget(Key key) const;
  void Select(Node* node);
  // True when a pointer at the node's centre would reach it (nothing covers it).
  bool IsReachable(Node& node) const;
  KeyboardFocus& focus() { return focus_; }
  const KeyboardFocus& focus() const { return focus_; }

  // The window's size in pixels, set by the app on resize; the canvas stays 1280 × 720.
  void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }
  Vec2 ScreenSize() const { return screenSize_; }

  // Runs once per Step after the animators, for a physics world.
  void SetPhysicsStep(std::function<void(float dt)> step) { physicsStep_ = std::move(step); }

  // The app forwards window minimise / restore and quit.
  void NotifyApplicationPause(bool paused);
  void NotifyApplicationQuit();
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  size_t BehaviourCount() const { return behaviours_.size(); }

 private:
  friend class Node;
  friend class Behaviour;
  friend class SceneManager;
  friend class Animator;
  struct PointerState {
    NodeRef pressed;
    NodeRef hovered;
    Vec2 position;
    Vec2 pressPosition;
  };

  void Register(Behaviour& behaviour) { behaviours_.push_back(&behaviour); }
  void AddAnimator(Animator& animator) { animators_.push_back(&animator); }
  void QueueDestroy(Node& node);
  void ProcessInput();
  void DispatchPointer(const InputEvent& event);
  void DispatchToSelected(const InputEvent& event);
  void DispatchKey(Key key);
  void RunBehaviours(float dt);
  void AdvanceAnimators(float dt);
  void DestroyQueued();
  void DestroySubtree(Node& node);
  void DestroyEverything();

  Services services_;
  std::unique_ptr<Clock> fallbackClock_;
  std::unique_ptr<AudioService> fallbackAudio_;
  Time time_;
  Input input_;
  SequenceRunner sequences_;
  SceneManager scenes_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Animator*> animators_;
  std::vector<NodeRef> destroyQueue_;
  std::map<int, PointerState> pointers_;
  NodeRef selected_;
  KeyboardFocus focus_{*this};
  std::function<void(float)> physicsStep_;
  bool quitRequested_ = false;
  Vec2 screenSize_{kCanvasWidth, kCanvasHeight};
};

}  // namespace doodle::engine
