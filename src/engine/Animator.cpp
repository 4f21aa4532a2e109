/*
 * Samples keyframe tracks over time and writes the values to a node. Advance first follows a
 * triggered transition, then moves the playhead, raises the events it passed, applies the tracks
 * and, when a clip that does not loop has just ended, follows an end transition. The current clip
 * is held by name and looked up when needed, so changes to the clip list leave no stale pointer.
 * Triggers wait in a set until a transition uses them or they are reset.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace doodle::engine {

float AnimationTrack::Sample(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Needs keys sorted by time. The two checks above leave a key on either side: keys (1, 10) and
  // (3, 20) at time 2 give t = 0.5 and the value 15.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  auto previous = next - 1;
  float span = next->time - previous->time;
  if (span <= 0) return next->value;
  float t = (time - previous->time) / span;
  return previous->value + (next->value - previous->value) * t;
}

Animator::Animator(std::vector<AnimationClip> clips, std::vector<AnimatorTransition> transitions)
    : clips_(std::move(clips)), transitions_(std::move(transitions)) {}

// Registration is what makes the engine call Advance.
void Animator::Awake() { engine().AddAnimator(*this); }

void Animator::Start() {
  if (current_.empty() && !defaultClip.empty()) Play(defaultClip);
}

// A clip of the same name is replaced. If it is the current one, playback goes on in the new clip
// at the same elapsed time.
void Animator::AddClip(AnimationClip clip) {
  std::erase_if(clips_, [&clip](const AnimationClip& c) { return c.name == clip.name; });
  clips_.push_back(std::move(clip));
}

void Animator::AddTransition(AnimatorTransition transition) { transitions_.push_back(std::move(transition)); }

bool Animator::HasClip(std::string_view name) const { return Clip(name) != nullptr; }

const AnimationClip* Animator::Clip(std::string_view name) const {
  for (auto& clip : clips_)
    if (clip.name == name) return &clip;
  return nullptr;
}

void Animator::Play(std::string_view name, float normalizedTime) {
  const AnimationClip* clip = Clip(name);
  if (!clip) {
    Log::Warning("animator on \"" + node().name() + "\" has no clip \"" + std::string(name) + "\"");
    return;
  }
  // 0.5 of a 2-second clip starts at 1 second, and a negative value starts at 0. Events before the
  // starting point are not raised.
  SwitchTo(*clip, std::max(0.0f, normalizedTime) * clip->length);
}

// The current clip, its time and the sampled values stay. A trigger can still start another clip,
// because Advance follows transitions before it tests playing_.
void Animator::Stop() { playing_ = false; }

void Animator::SetTrigger(std::string_view trigger) { triggers_.emplace(trigger); }

void Animator::ResetTrigger(std::string_view trigger) {
  if (auto it = triggers_.find(trigger); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view trigger) const { return triggers_.find(trigger) != triggers_.end(); }

float Animator::NormalizedTime() const {
  const AnimationClip* clip = Clip(current_);
  if (!clip) return 0;
  // A clip without length counts as finished, which also avoids dividing by zero.
  if (clip->length <= 0) return 1;
  return static_cast<float>(elapsed_ / clip->length);
}

bool Animator::IsPlaying() const {
  const AnimationClip* clip = Clip(current_);
  if (!clip || !playing_) return false;
  return clip->loop || elapsed_ < clip->length;
}

float Animator::Value(std::string_view property) const {
  for (auto& [name, value] : values_)
    if (name == property) return value;
  return 0;
}

// Applies the clip at once, so the node does not show the old pose until the next Advance.
void Animator::SwitchTo(const AnimationClip& clip, float time) {
  current_ = clip.name;
  elapsed_ = time;
  playing_ = true;
  Apply(clip);
}

void Animator::Advance(float dt) {
  FollowTransitions(false);
  const AnimationClip* clip = Clip(current_);
  if (!clip || !playing_) return;
  double from = elapsed_;
  double to = from + static_cast<double>(dt) * speed;
  // Must be read before elapsed_ moves: together with the test at the end it holds only in the
  // frame that reaches the clip's end, so the end transition is tried once.
  bool wasPlaying = IsPlaying();
  elapsed_ = to;
  // Copies: an event handler may add clips or switch this one.
  AnimationClip playing = *clip;
  RaiseEvents(playing, from, to, !playing.loop);
  // Going on would write the old clip's values over the pose the new one has just applied.
  if (current_ != playing.name) return;  // an event switched clips
  Apply(playing);
  if (wasPlaying && !playing.loop && elapsed_ >= playing.length) FollowTransitions(true);
}

// Takes at most one transition a call, the first that fits in the order they were added. A
// transition without a trigger needs a named `from` and a clip that has just finished.
void Animator::FollowTransitions(bool finishedThisFrame) {
  for (auto& transition : transitions_) {
    if (!transition.from.empty() && transition.from != current_) continue;
    if (transition.trigger.empty()) {
      if (!finishedThisFrame || transition.from.empty()) continue;
    } else if (!IsTriggerSet(transition.trigger)) {
      continue;
    }
    const AnimationClip* target = Clip(transition.to);
    // With an unknown target the trigger stays set and the search goes on.
    if (!target) continue;
    if (!transition.trigger.empty()) ResetTrigger(transition.trigger);
    SwitchTo(*target, 0);
    return;
  }
}

void Animator::RaiseEvents(const AnimationClip& clip, double from, double to, bool includeEnd) {
  if (clip.events.empty() || to <= from) return;
  std::vector<std::string_view> raised;
  if (clip.loop && clip.length > 0) {
    // Every pass of the loop in [from, to); an event at the clip's end is the next pass's start.
    double pass = std::floor(from / clip.length);
    for (; pass * clip.length < to; pass += 1)
      for (auto& event : clip.events) {
        // Example with length 2 and an event at 0.5: moving from 1.9 to 2.6 starts at pass 0,
        // whose event at 0.5 is already behind, and pass 1 raises it at 2.5.
        double at = pass * clip.length + std::fmod(static_cast<double>(event.time), clip.length);
        if (at >= from && at < to) raised.push_back(event.name);
      }
  } else {
    double end = clip.length;
    for (auto& event : clip.events) {
      double at = std::min(static_cast<double>(event.time), end);
      bool atEnd = includeEnd && at >= end && from < end && to >= end;
      if ((at >= from && at < to) || atEnd) raised.push_back(event.name);
    }
  }
  for (std::string_view name : raised) {
    std::string copy(name);
    // Both lists are copied for each name, so a handler may add listeners or behaviours; those
    // first hear the next name.
    auto listeners = onEvent;
    for (auto& listener : listeners)
      if (listener) listener(copy);
    std::vector<Behaviour*> behaviours;
    for (auto& behaviour : node().behaviours()) behaviours.push_back(behaviour.get());
    for (Behaviour* behaviour : behaviours)
      if (behaviour->ActiveAndEnabled()) behaviour->OnAnimationEvent(copy);
  }
}

void Animator::Apply(const AnimationClip& clip) {
  float t = static_cast<float>(elapsed_);
  // elapsed_ keeps counting over the passes: at 5 seconds a 2-second loop is sampled at 1.
  if (clip.loop && clip.length > 0) t = static_cast<float>(std::fmod(elapsed_, clip.length));
  if (!clip.loop) t = std::min(t, clip.length);
  // Rebuilt each time, so Value knows only the tracks of the clip applied last. It is filled even
  // when applyToNode is off.
  values_.clear();
  Node& target = node();
  for (auto& track : clip.tracks) {
    float value = track.Sample(t);
    values_.emplace_back(track.property, value);
    if (!applyToNode) continue;
    const std::string& p = track.property;
    if (p == "x")
      target.position.x = value;
    else if (p == "y")
      target.position.y = value;
    else if (p == "scale")
      target.scale = {value, value};
    else if (p == "scaleX")
      target.scale.x = value;
    else if (p == "scaleY")
      target.scale.y = value;
    else if (p == "rotation")
      target.rotation = value;
    else if (p == "alpha")
      target.alpha = value;
  }
}

}  // namespace doodle::engine
