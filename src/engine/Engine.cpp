/*
 * Runs the game frame by frame: Step advances time, scene loads, input, behaviours, sequences,
 * animators and physics, then removes what was destroyed. Pointer events go to the top-most node
 * under the pointer, while keys pass from the selected node to the focus, the shortcuts and focus
 * navigation. The engine keeps flat lists of raw behaviour and animator pointers, so destruction
 * is only queued by hooks and carried out at one point late in the frame. Hooks such as Start,
 * Update and the pointer handlers run through Guarded, so an exception ends that hook and not the
 * frame.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Animator.h"
#include "engine/Log.h"

namespace doodle::engine {

namespace {

// A failing hook ends that hook only: it is logged and the frame goes on.
template <class F>
void Guarded(const char* what, F&& hook) {
  try {
    hook();
  } catch (const std::exception& error) {
    Log::Error(std::string(what) + " failed: " + error.what());
  } catch (...) {
    Log::Error(std::string(what) + " failed");
  }
}

// One behaviour that takes pointers is enough to make the node the target; Send then gives the
// event to all active behaviours of that node.
bool Receives(const Node& node, Vec2 point) {
  for (auto& behaviour : node.behaviours())
    if (behaviour->ActiveAndEnabled() && behaviour->ReceivesPointer() && behaviour->ContainsPoint(point)) return true;
  return false;
}

// The top-most receiving node of a subtree: later children first, children before their parent.
Node* TopMostIn(Node& node, Vec2 point) {
  // An inactive or doomed node hides its whole subtree. Children are tested whether or not the
  // point lies inside their parent.
  if (!node.activeSelf() || node.IsDestroyPending()) return nullptr;
  auto& children = node.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Node* hit = TopMostIn(**it, point)) return hit;
  return Receives(node, point) ? &node : nullptr;
}

bool WantsText(Node* node) {
  if (!node || node->IsDestroyPending()) return false;
  for (auto& behaviour : node->behaviours())
    if (behaviour->ActiveAndEnabled() && behaviour->WantsTextInput()) return true;
  return false;
}

// Searches in the same order as the pointer search, and later behaviours of a node before earlier
// ones. reachable is asked last because it costs a full hit test.
Behaviour* ShortcutIn(Node& node, Key key, const std::function<bool(Node&)>& reachable) {
  if (!node.activeSelf() || node.IsDestroyPending()) return nullptr;
  auto& children = node.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Behaviour* found = ShortcutIn(**it, key, reachable)) return found;
  for (auto it = node.behaviours().rbegin(); it != node.behaviours().rend(); ++it)
    if ((*it)->ActiveAndEnabled() && (*it)->HandlesShortcut(key) && reachable(node)) return it->get();
  return nullptr;
}

// Being an overlay is enough here; ReceivesPointer is not asked.
Node* TopMostOverlayIn(Node& node, Vec2 point) {
  if (!node.activeSelf() || node.IsDestroyPending()) return nullptr;
  auto& children = node.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Node* hit = TopMostOverlayIn(**it, point)) return hit;
  for (auto& behaviour : node.behaviours())
    if (behaviour->ActiveAndEnabled() && behaviour->IsOverlay() && behaviour->ContainsPoint(point)) return &node;
  return nullptr;
}

// Handlers may add behaviours to the node, so they run over a copy.
template <class F>
void Send(Node* node, F&& handler) {
  if (!node || node->IsDestroyPending()) return;
  std::vector<Behaviour*> behaviours;
  for (auto& behaviour : node->behaviours()) behaviours.push_back(behaviour.get());
  // The state is tested again before each call, since an earlier handler may have disabled a later
  // behaviour.
  for (Behaviour* behaviour : behaviours)
    if (behaviour->ActiveAndEnabled()) Guarded("a pointer or key handler", [&] { handler(*behaviour); });
}

}  // namespace

Engine::Engine(Services services) : services_(std::move(services)), sequences_(time_), scenes_(*this) {
  // The fallbacks are owned by the engine, and services_ only points to them. The fallback clock
  // stands still until it is moved by hand.
  if (!services_.clock) {
    fallbackClock_ = std::make_unique<TestClock>();
    services_.clock = fallbackClock_.get();
  }
  if (!services_.audio) {
    fallbackAudio_ = std::make_unique<SilentAudioService>();
    services_.audio = fallbackAudio_.get();
  }
}

// Done in the destructor's body, so that the last OnDisable and OnDestroy hooks still find the
// engine's members alive.
Engine::~Engine() { DestroyEverything(); }

void Engine::SetTimeScale(float scale) {
  // Written as a negated comparison so that NaN is refused too. Zero is accepted and stops scaled
  // time.
  if (!(scale >= 0) || std::isinf(scale)) {
    Log::Warning("time scale " + std::to_string(scale) + " refused; it stays " + std::to_string(time_.timeScale));
    return;
  }
  time_.timeScale = scale;
}

void Engine::Step(float dt) {
  // A negative, NaN or infinite step counts as 0; the frame itself still runs and is counted.
  if (!(dt >= 0) || std::isinf(dt)) dt = 0;
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  // With a step of 0.02 and a scale of 0.5, deltaTime is 0.01 while unscaledDeltaTime stays 0.02.
  time_.deltaTime = dt * time_.timeScale;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;

  // The order matters: input comes before the behaviours, so Update sees this frame's input, and
  // queued nodes are freed only after the hooks above are done with them.
  scenes_.AdvanceLoads();
  ProcessInput();
  RunBehaviours(time_.deltaTime);
  sequences_.ResumeDue();
  AdvanceAnimators(time_.deltaTime);
  if (physicsStep_) Guarded("the physics step", [&] { physicsStep_(time_.deltaTime); });
  DestroyQueued();
  scenes_.FinishUnloads();
}

// With equal names in several scenes, the scene drawn first wins. Scenes being unloaded are passed
// over.
Node* Engine::FindNode(std::string_view name) const {
  for (Scene* scene : scenes_.ScenesInDrawOrder()) {
    if (scene->isUnloading()) continue;
    if (Node* found = scene->root().Find(name)) return found;
  }
  return nullptr;
}

// Two full passes from the last drawn scene to the first, so an overlay in a lower scene still
// beats an ordinary node in a higher one.
Node* Engine::HitTest(Vec2 point) const {
  auto scenes = scenes_.ScenesInDrawOrder();
  for (auto it = scenes.rbegin(); it != scenes.rend(); ++it)
    if (Node* hit = TopMostOverlayIn((*it)->root(), point)) return hit;
  for (auto it = scenes.rbegin(); it != scenes.rend(); ++it)
    if (Node* hit = TopMostIn((*it)->root(), point)) return hit;
  return nullptr;
}

// Only the centre of the node is tested. Walking up from the hit lets a child that covers the
// centre count for its parent, while a panel from another branch makes the node unreachable.
bool Engine::IsReachable(Node& node) const {
  for (Node* hit = HitTest(node.WorldRect().Center()); hit; hit = hit->parent())
    if (hit == &node) return true;
  return false;
}

Behaviour* Engine::ShortcutTarget(Key key) const {
  if (key == Key::Unknown) return nullptr;
  auto reachable = [this](Node& node) { return IsReachable(node); };
  auto scenes = scenes_.ScenesInDrawOrder();
  for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
    if ((*it)->isUnloading()) continue;
    if (Behaviour* found = ShortcutIn((*it)->root(), key, reachable)) return found;
  }
  return nullptr;
}

void Engine::Select(Node* node) {
  Node* previous = selected_.Get();
  if (previous == node) return;
  // Changed before the handlers run, so one that calls Select itself starts from the new
  // selection.
  selected_ = node ? node->Ref() : NodeRef();
  Send(previous, [](Behaviour& b) { b.OnDeselect(); });
  Send(node, [](Behaviour& b) { b.OnSelect(); });
}

void Engine::NotifyApplicationPause(bool paused) {
  // The count is taken first and the list is read by index because a hook may add behaviours;
  // those are not notified this time. Disabled behaviours are notified as well.
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i)
    if (!behaviours_[i]->destroyed_) Guarded("OnApplicationPause", [&] { behaviours_[i]->OnApplicationPause(paused); });
}

void Engine::NotifyApplicationQuit() {
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i)
    if (!behaviours_[i]->destroyed_) Guarded("OnApplicationQuit", [&] { behaviours_[i]->OnApplicationQuit(); });
}

void Engine::QueueDestroy(Node& node) {
  if (node.destroyPending_) return;
  // The whole subtree counts as gone from now on, so a second Destroy of a child does nothing.
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    current->destroyPending_ = true;
    for (auto& child : current->children_) stack.push_back(child.get());
  }
  // Only the top of the subtree is queued, as its descendants go with it. A child destroyed
  // earlier has its own entry, which DestroyQueued copes with.
  destroyQueue_.push_back(node.Ref());
}

void Engine::ProcessInput() {
  input_.BeginFrame();
  for (const InputEvent& event : input_.TakeQueue()) {
    // Applied before dispatch, so a handler that asks for the input state sees this event in it.
    input_.Apply(event);
    switch (event.type) {
      case InputEventType::PointerDown:
      case InputEventType::PointerUp:
      case InputEventType::PointerMove: DispatchPointer(event); break;
      case InputEventType::KeyDown: DispatchKey(event.key); break;
      case InputEventType::TextInput:
      case InputEventType::TextComposition: DispatchToSelected(event); break;
      // These only change the input state; no hook is called for them.
      case InputEventType::KeyUp:
      case InputEventType::ControllerButtonDown:
      case InputEventType::ControllerButtonUp:
      case InputEventType::ControllerAdded:
      case InputEventType::ControllerRemoved: break;
    }
  }
  focus_.AfterInput();
  // Worked out after the whole queue, since each event may have moved the selection.
  input_.wantsTextInput_ = WantsText(selected_.Get());
}

void Engine::DispatchPointer(const InputEvent& event) {
  auto [entry, first] = pointers_.try_emplace(event.pointerId);
  PointerState& pointer = entry->second;
  // The first event of a pointer has no earlier position to subtract, so its delta is zero. Later,
  // a move from (10, 10) to (14, 10) gives (4, 0).
  PointerEvent pointerEvent{event.pointerId, event.position, first ? Vec2{} : event.position - pointer.position,
                            pointer.pressPosition};
  pointer.position = event.position;
  Node* hit = HitTest(event.position);

  // Sends exit before enter, and nothing while the pointer stays on the same node.
  auto hover = [&](Node* now) {
    Node* before = pointer.hovered.Get();
    if (before == now) return;
    pointer.hovered = now ? now->Ref() : NodeRef();
    Send(before, [&](Behaviour& b) { b.OnPointerExit(pointerEvent); });
    Send(now, [&](Behaviour& b) { b.OnPointerEnter(pointerEvent); });
  };

  switch (event.type) {
    case InputEventType::PointerDown: {
      pointer.pressPosition = event.position;
      // The event was built with the previous press position, so it has to be corrected along with
      // the stored one.
      pointerEvent.pressPosition = event.position;
      pointer.pressed = hit ? hit->Ref() : NodeRef();
      focus_.OnPointerDown();
      hover(hit);
      bool selectable = false;
      if (hit)
        for (auto& behaviour : hit->behaviours())
          if (behaviour->ActiveAndEnabled() && behaviour->Selectable()) selectable = true;
      // A press on a node that is not selectable, or on nothing, clears the selection. This
      // happens before OnPointerDown, so that handler may select something else.
      Select(selectable ? hit : nullptr);
      Send(hit, [&](Behaviour& b) { b.OnPointerDown(pointerEvent); });
      break;
    }
    case InputEventType::PointerMove:
      // Drags go to the node that was pressed, wherever the pointer is now.
      if (Node* pressed = pointer.pressed.Get()) Send(pressed, [&](Behaviour& b) { b.OnDrag(pointerEvent); });
      // Touches only hover while they are down.
      if (event.pointerId == Input::kMouse || input_.IsPointerDown(event.pointerId)) hover(hit);
      break;
    case InputEventType::PointerUp: {
      Node* pressed = pointer.pressed.Get();
      pointer.pressed = NodeRef();
      Send(pressed, [&](Behaviour& b) { b.OnPointerUp(pointerEvent); });
      // hit was found before OnPointerUp ran, so a click is judged by what lay under the pointer
      // at release.
      if (pressed && hit == pressed) Send(pressed, [&](Behaviour& b) { b.OnPointerClick(pointerEvent); });
      // A lifted touch has no position any more. Its entry goes after the exit event, which still
      // needs it, and a new touch with the same id starts with a zero delta.
      if (event.pointerId != Input::kMouse) {
        hover(nullptr);
        pointers_.erase(event.pointerId);
      } else {
        hover(hit);
      }
      break;
    }
    default: break;
  }
}

void Engine::DispatchKey(Key key) {
  // A field being typed in keeps its keys: its Return ends the edit and must not also confirm.
  Node* selected = selected_.Get();
  // Noted before the handlers run, because OnKeyDown may end the edit, and the key that ended it
  // must still not reach the focus or a shortcut.
  const bool typing = WantsText(selected);
  Send(selected, [&](Behaviour& b) { b.OnKeyDown(key); });
  if (typing) {
    if (key == Key::Return || key == Key::Escape) input_.ConsumeKeyPress(key);
    return;
  }
  // The focused widget takes Return and Space before any shortcut: a dialog that focuses its
  // cancel button is cancelled, not confirmed, by Return.
  bool used = false;
  // If Submit throws, used stays false and the key goes on to the shortcuts.
  Guarded("a keyboard press", [&] { used = focus_.Submit(key); });
  if (used) {
    input_.ConsumeKeyPress(key);
    return;
  }
  if (Behaviour* target = ShortcutTarget(key)) {
    input_.ConsumeKeyPress(key);
    Guarded("a shortcut", [&] { target->OnShortcut(key); });
    return;
  }
  // Focus navigation comes last and gets only keys that nothing else took.
  if (focus_.Navigate(key, input_.IsKeyHeld(Key::Shift))) input_.ConsumeKeyPress(key);
}

void Engine::DispatchToSelected(const InputEvent& event) {
  Node* selected = selected_.Get();
  switch (event.type) {
    case InputEventType::KeyDown: Send(selected, [&](Behaviour& b) { b.OnKeyDown(event.key); }); break;
    case InputEventType::TextInput: Send(selected, [&](Behaviour& b) { b.OnTextInput(event.text); }); break;
    case InputEventType::TextComposition:
      Send(selected, [&](Behaviour& b) { b.OnTextComposition(event.text, event.cursor); });
      break;
    default: break;
  }
}

void Engine::RunBehaviours(float dt) {
  // Behaviours added during this pass start next frame.
  const size_t count = behaviours_.size();
  // Two passes, so the Start calls of this frame are over before the first Update. A behaviour
  // that becomes enabled during the second pass waits for the next frame.
  for (size_t i = 0; i < count; ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (behaviour->started_ || !behaviour->ActiveAndEnabled()) continue;
    // Set before the call, so a Start that throws is not repeated every frame.
    behaviour->started_ = true;
    Guarded("Start", [&] { behaviour->Start(); });
  }
  for (size_t i = 0; i < count; ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (!behaviour->started_ || !behaviour->ActiveAndEnabled()) continue;
    Guarded("Update", [&] { behaviour->Update(dt); });
  }
}

void Engine::AdvanceAnimators(float dt) {
  const size_t count = animators_.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* animator = animators_[i];
    if (!animator->ActiveAndEnabled()) continue;
    // An animator on unscaled time keeps moving while the time scale is 0.
    Guarded("an animator", [&] { animator->Advance(animator->unscaledTime ? time_.unscaledDeltaTime : dt); });
  }
}

// Runs the hooks and stops the sequences of a node, then of its children, but frees nothing.
// Behaviours already destroyed are skipped, so a child queued both by itself and through an
// ancestor gets its hooks once. The lists are copied because hooks may add to them.
void Engine::DestroySubtree(Node& node) {
  std::vector<Behaviour*> behaviours;
  for (auto& behaviour : node.behaviours_) behaviours.push_back(behaviour.get());
  for (Behaviour* behaviour : behaviours) {
    if (behaviour->destroyed_) continue;
    if (behaviour->enableNotified_) {
      // Cleared first, so a state refresh from inside OnDisable does not send it again.
      behaviour->enableNotified_ = false;
      Guarded("OnDisable", [&] { behaviour->OnDisable(); });
    }
    Guarded("OnDestroy", [&] { behaviour->OnDestroy(); });
    behaviour->destroyed_ = true;
    sequences_.StopOwnedBy(behaviour);
  }
  std::vector<Node*> children;
  for (auto& child : node.children_) children.push_back(child.get());
  for (Node* child : children) DestroySubtree(*child);
}

void Engine::DestroyQueued() {
  if (destroyQueue_.empty()) return;
  // First every hook (which may destroy more), then the lists, then the memory.
  std::vector<NodeRef> doomed;
  // Goes by index and copies each reference because the hooks may queue more nodes while the loop
  // runs; these are handled in the same pass.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    NodeRef ref = destroyQueue_[i];
    if (Node* node = ref.Get()) {
      DestroySubtree(*node);
      doomed.push_back(ref);
    }
  }
  destroyQueue_.clear();
  // Must happen while the nodes still exist, since the test reads the behaviours that the nodes
  // own.
  std::erase_if(behaviours_, [](const Behaviour* b) { return b->destroyed_; });
  std::erase_if(animators_, [](const Animator* a) { return a->IsDestroyed(); });
  for (NodeRef& ref : doomed) {
    Node* node = ref.Get();
    if (!node) continue;  // went with an ancestor
    // A node without a parent is a scene's root, which the scene list has to let go of.
    if (Node* parent = node->parent_) {
      std::erase_if(parent->children_, [node](const auto& child) { return child.get() == node; });
    } else {
      scenes_.ReleaseRoot(*node);
    }
  }
}

// Keeps the order of DestroyQueued: hooks first, then the raw pointer lists, and the scenes with
// their nodes last.
void Engine::DestroyEverything() {
  sequences_.StopAll();
  for (Scene* scene : scenes_.ScenesInDrawOrder()) DestroySubtree(scene->root());
  behaviours_.clear();
  animators_.clear();
  destroyQueue_.clear();
  scenes_.DestroyAll();
}

}  // namespace doodle::engine
