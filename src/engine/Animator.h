#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Behaviour.h"

namespace doodle::engine {

// Plays named clips on its node, switches them by triggers, and raises clip events in Step (after
// the sequences) to onEvent and to OnAnimationEvent of every behaviour on the same node.
class Animator : public Behaviour {
 public:
  Animator() = default;
  Animator(std::vector<AnimationClip> clips, std::vector<AnimatorTransition> transitions = {});

  void AddClip(AnimationClip clip);
  void AddTransition(AnimatorTransition transition);
  bool HasClip(std::string_view name) const;

  // Starts a clip from the beginning (or a normalised time); an unknown name is logged and ignored.
  void Play(std::string_view clip, float normalizedTime = 0);
  void Stop();
  // Stays set until a transition from the current clip uses it (or ResetTrigger).
  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);
  bool IsTriggerSet(std::string_view trigger) const;

  // Empty when nothing plays.
  const std::string& CurrentClip() const { return current_; }
  // Elapsed time over the clip length: 1 after one pass; looping clips keep counting up.
  float NormalizedTime() const;
  // A looping clip plays until stopped; others until they reach their end.
  bool IsPlaying() const;
  // The last sampled value of a track of the current clip (0 when absent).
  float Value(std::string_view property) const;

  // Played when the animator starts, if nothing was played before.
  std::string defaultClip;
  float speed = 1;
  bool applyToNode = true;
  bool unscaledTime = false;
  std::vector<std::function<void(std::string_view)>> onEvent;

  // Moves the playhead; the engine calls it once a frame.
  void Advance(float dt);

  void Awake() override;
  void Start() override;

 private:
  const AnimationClip* Clip(std::string_view name) const;
  void SwitchTo(const AnimationClip& clip, float time);
  void FollowTransitions(bool finishedThisFrame);
  void RaiseEvents(const AnimationClip& clip, double from, double to, bool includeEnd);
  void Apply(const AnimationClip& clip);

  std::vector<AnimationClip> clips_;
  std::vector<AnimatorTransition> transitions_;
  std::set<std::string, std::less<>> triggers_;
  std::vector<std::pair<std::string, float>> values_;
  std::string current_;
  double elapsed_ = 0;
  bool playing_ = false;
};

}  // namespace doodle::engine
