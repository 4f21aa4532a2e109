#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AudioService.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Key.h"
#include "engine/Node.h"
#include "engine/Result.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace doodle::engine {

// Silent, but remembers the effects asked for, so a test can check that an action made its sound.
class RecordingAudioService final : public AudioService {
 public:
  void PlaySe(std::string_view name) override { effects.emplace_back(name); }
  void PlayMusic(std::string_view) override {}
  void StopMusic() override {}
  void SetPitch(float) override {}
  std::vector<std::string> effects;
};

// Drives real scenes headless: a test clock that moves with the frames, silent audio, fixed 1/60 s
// frames, and presses that go through Input like a player's fingers.
class SceneTest {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  SceneTest() : engine_(Services{&clock, &audio, [this] { return japanese; }}) {}
  explicit SceneTest(Services services) : engine_(WithDefaults(std::move(services))) {}

  Engine& engine() { return engine_; }
  Input& input() { return engine_.input(); }

  void Register(std::string name, SceneFactory factory) {
    engine_.scenes().Register(std::move(name), std::move(factory));
  }
  // Loads and steps one frame, so Start has run.
  Status Load(std::string_view name, LoadMode mode = LoadMode::Single) {
    Status loaded = engine_.scenes().Load(name, mode);
    if (loaded) Step();
    return loaded;
  }

  // One frame; the test clock advances by the frame's real time.
  void Step(float dt = kFrame) {
    clock.AdvanceSeconds(dt);
    engine_.Step(dt);
  }
  void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
  }
  void StepSeconds(double seconds) { StepFrames(static_cast<int>(std::ceil(seconds / kFrame - 1e-6))); }

  Node* Find(std::string_view name) const { return engine_.FindNode(name); }
  template <class T>
  T* Get(std::string_view name) const {
    Node* node = Find(name);
    return node ? node->GetComponent<T>() : nullptr;
  }

  // A pointer down and up at the centre of the named node, a frame each, then one more frame.
  // Fails when the node is missing, inactive, or covered by something else that takes the pointer.
  Status Tap(std::string_view name, int pointerId = Input::kMouse) {
    Node* node = Find(name);
    if (!node) return Error{"no node named \"" + std::string(name) + "\""};
    if (!node->activeInHierarchy()) return Error{"node \"" + std::string(name) + "\" is inactive"};
    Vec2 centre = node->WorldRect().Center();
    Node* hit = engine_.HitTest(centre);
    if (hit != node) {
      return Error{"node \"" + std::string(name) + "\" is covered by \"" +
                   (hit ? hit->name() : std::string("nothing")) + "\""};
    }
    input().PushPointerDown(pointerId, centre.x, centre.y);
    Step();
    input().PushPointerUp(pointerId, centre.x, centre.y);
    Step();
    return {};
  }
  // Tap on a node that must hold a Button.
  Status Press(std::string_view name) {
    if (!Get<ui::Button>(name)) return Error{"no button named \"" + std::string(name) + "\""};
    return Tap(name);
  }
  // A key tap (down and up) in one frame, as the window sends Escape or Return.
  void PressKey(Key key) {
    input().PushKeyPress(key);
    Step();
  }
  // Taps the field, types the text as one IME commit and, with submit, presses Return.
  Status Type(std::string_view name, std::string_view text, bool submit = true) {
    if (!Get<ui::InputField>(name)) return Error{"no input field named \"" + std::string(name) + "\""};
    if (Status tapped = Tap(name); !tapped) return tapped;
    input().PushText(std::string(text));
    Step();
    if (submit) {
      input().PushKeyPress(Key::Return);
      Step();
    }
    return {};
  }

  TestClock clock;
  RecordingAudioService audio;
  bool japanese = false;

 private:
  Services WithDefaults(Services services) {
    if (!services.clock) services.clock = &clock;
    if (!services.audio) services.audio = &audio;
    if (!services.isJapanese) services.isJapanese = [this] { return japanese; };
    return services;
  }

  Engine engine_;
};

}  // namespace doodle::engine
