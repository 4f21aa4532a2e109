/*
 * Builds the battle's animation clips as keyframe tables. Small builders assemble tracks and timed
 * events for the strikes and the win of Player01, and Mirror derives Player02's versions, so a
 * change to a B clip carries over to its A clip. Clips, Transitions and the mirror table are tied
 * together by the text ToString gives for each CharasAnimation. Position values are offsets from
 * where a figure stands: the strikes end at 0, and a negative y is up.
 */
#include "battle/StageClips.h"

#include <string>
#include <utility>

#include "battle/rules/CharasAnimation.h"

namespace doodle::battle {

using engine::AnimationClip;
using engine::AnimationEvent;
using engine::AnimationTrack;
using engine::Keyframe;

namespace {

using S = StageClips;

AnimationTrack Track(std::string property, std::vector<Keyframe> keys) {
  return {std::move(property), std::move(keys)};
}

// Names the clip with the enum's text, which the mirror lookup in Clips compares against.
AnimationClip Clip(CharasAnimation animation, float length, std::vector<AnimationTrack> tracks,
                   std::vector<AnimationEvent> events) {
  return {std::string(ToString(animation)), length, false, std::move(tracks), std::move(events)};
}

AnimationEvent Event(float time, std::string_view name) { return {time, std::string(name)}; }

// Player01 strikes from the left; the A… clips are these mirrored.
AnimationClip BAttack(bool lands) {
  // Each key is a time and a value: Player01 reaches 360 at 0.25 s, holds until 0.45 s and is back
  // at 0.9 s.
  std::vector<AnimationTrack> tracks{Track("p1x", {{0, 0}, {0.25f, 360}, {0.45f, 360}, {0.9f, 0}})};
  std::vector<AnimationEvent> events;
  if (lands) {
    events.push_back(Event(0, S::kCameraTrackPlayer01));
    tracks.push_back(Track("p2x", {{0.3f, 0}, {0.4f, 80}, {0.9f, 0}}));
    tracks.push_back(Track("p2rot", {{0.3f, 0}, {0.4f, 20}, {0.8f, 0}}));
    // Fires at the moment p2x and p2rot start to move, so the knock-back begins with the hit.
    events.push_back(Event(0.3f, S::kAttackHit));
  } else {
    // A hop back, clear of the blow.
    events.push_back(Event(0, S::kCameraTrackPlayer01AndPlayer02));
    // Starts at 0.15 s to be at its furthest by 0.3 s, when a landing blow would hit.
    tracks.push_back(Track("p2x", {{0.15f, 0}, {0.3f, 140}, {0.5f, 140}, {0.7f, 0}}));
    tracks.push_back(Track("p2y", {{0.15f, 0}, {0.3f, -90}, {0.5f, -90}, {0.7f, 0}}));
    events.push_back(Event(0.3f, S::kDodge));
  }
  return Clip(lands ? CharasAnimation::BAttack : CharasAnimation::BAttackADodge, 1.0f, std::move(tracks),
              std::move(events));
}

AnimationClip BRengeki(bool lands) {
  std::vector<AnimationTrack> tracks{Track(
      "p1x", {{0, 0}, {0.25f, 340}, {0.4f, 300}, {0.55f, 360}, {0.7f, 300}, {0.85f, 360}, {1.0f, 340}, {1.4f, 0}})};
  std::vector<AnimationEvent> events{Event(0, S::kCameraTrackPlayer01OrPlayer02)};
  if (lands) {
    tracks.push_back(Track("p2x", {{0.3f, 0}, {0.55f, 30}, {0.85f, 60}, {1.0f, 120}, {1.4f, 0}}));
    tracks.push_back(Track("p2rot", {{0.85f, 0}, {1.0f, 30}, {1.4f, 0}}));
  } else {
    // Dodges the blows but not the last push: the rush's follow-up damage.
    tracks.push_back(Track("p2y", {{0.3f, 0}, {0.45f, -90}, {0.7f, 0}, {0.85f, -90}, {0.95f, 0}}));
    tracks.push_back(Track("p2x", {{0.3f, 0}, {0.45f, 100}, {0.85f, 100}, {0.95f, 0}, {1.05f, 60}, {1.4f, 0}}));
    events.push_back(Event(0.45f, S::kDodge));
  }
  // Both variants end in this hit at 1.0 s; the dodging figure is back at 0 from 0.95 s and is
  // pushed to 60 after it.
  events.push_back(Event(1.0f, S::kAttackHit));
  return Clip(lands ? CharasAnimation::BRengeki : CharasAnimation::BRengekiADodge, 1.6f, std::move(tracks),
              std::move(events));
}

// Player01 lifts 60 and draws back 40 during the first second, then lunges to 380 by 1.2 s, when
// the hit or the dodge event fires. The dodging figure therefore starts at 1.05 s, to be 150 back
// and 100 up by then.
AnimationClip BHissatsu(bool lands) {
  std::vector<AnimationTrack> tracks{
      Track("p1fx", {{0, 0}, {0.5f, 1}, {1.4f, 1}, {1.7f, 0}}),
      Track("p1y", {{0, 0}, {0.5f, -60}, {1.0f, -60}, {1.15f, 0}}),
      Track("p1x", {{0, 0}, {1.0f, -40}, {1.2f, 380}, {1.5f, 380}, {1.9f, 0}}),
  };
  std::vector<AnimationEvent> events{Event(0, S::kCameraTrackPlayer01),
                                     Event(1.1f, S::kCameraTrackPlayer01AndPlayer02)};
  if (lands) {
    tracks.push_back(Track("p2x", {{1.2f, 0}, {1.35f, 200}, {1.9f, 0}}));
    tracks.push_back(Track("p2rot", {{1.2f, 0}, {1.35f, 60}, {1.9f, 0}}));
    events.push_back(Event(1.2f, S::kAttackHit));
  } else {
    tracks.push_back(Track("p2x", {{1.05f, 0}, {1.2f, 150}, {1.5f, 150}, {1.8f, 0}}));
    tracks.push_back(Track("p2y", {{1.05f, 0}, {1.2f, -100}, {1.5f, -100}, {1.8f, 0}}));
    events.push_back(Event(1.2f, S::kDodge));
  }
  return Clip(lands ? CharasAnimation::BHissatsu : CharasAnimation::BHissatsuADodge, 2.0f, std::move(tracks),
              std::move(events));
}

// The winner hops twice while the loser tips over by 90 and sinks 60; the loser's tracks have no
// key back to 0, unlike those of the strikes.
AnimationClip BWin() {
  return Clip(CharasAnimation::BWin, 2.0f,
              {Track("p1y", {{0, 0}, {0.3f, -80}, {0.6f, 0}, {0.9f, -80}, {1.2f, 0}}),
               Track("p2rot", {{0, 0}, {0.4f, 90}}), Track("p2y", {{0, 0}, {0.4f, 60}})},
              {Event(0, S::kCameraP01Win)});
}

std::string SwapPlayers(const std::string& text) {
  if (text.starts_with("p1")) return "p2" + text.substr(2);
  if (text.starts_with("p2")) return "p1" + text.substr(2);
  return text;
}

std::string_view MirrorEvent(std::string_view name) {
  if (name == S::kCameraTrackPlayer01) return S::kCameraTrackPlayer02;
  if (name == S::kCameraTrackPlayer02) return S::kCameraTrackPlayer01;
  if (name == S::kCameraP01Win) return S::kCameraP02Win;
  if (name == S::kCameraP02Win) return S::kCameraP01Win;
  // Hits, dodges and the cameras that name both players have no single side to exchange, so they
  // stay.
  return name;
}

// The same clip with the figures' roles exchanged, moving the other way.
AnimationClip Mirror(const AnimationClip& clip, CharasAnimation mirrored) {
  AnimationClip out = clip;
  out.name = std::string(ToString(mirrored));
  for (AnimationTrack& track : out.tracks) {
    track.property = SwapPlayers(track.property);
    // p1x 360 becomes p2x -360, while p2y -90 becomes p1y -90, so a hop still goes up.
    const bool flips = track.property.ends_with("x") || track.property.ends_with("rot");
    if (flips)
      for (Keyframe& key : track.keys) key.value = -key.value;
  }
  // MirrorEvent can return a view into event.name, so a new string is built before the assignment
  // replaces it.
  for (AnimationEvent& event : out.events) event.name = std::string(MirrorEvent(event.name));
  return out;
}

}  // namespace

std::vector<AnimationClip> StageClips::Clips() {
  // These five are not mirrored. In yokeai Player01 lunges while Player02 hops, then the roles
  // change from 0.7 s.
  std::vector<AnimationClip> clips{
      Clip(CharasAnimation::wait, 0.5f, {}, {}),
      Clip(CharasAnimation::charain, 1.2f, {Track("p1x", {{0, -760}, {1.0f, 0}}), Track("p2x", {{0, 760}, {1.0f, 0}})},
           {}),
      Clip(CharasAnimation::maai, 1.6f,
           {Track("p1x", {{0, 0}, {0.4f, -60}, {0.8f, 20}, {1.2f, -40}, {1.6f, 0}}),
            Track("p2x", {{0, 0}, {0.4f, 60}, {0.8f, -20}, {1.2f, 40}, {1.6f, 0}})},
           {Event(0, kCameraTrackPlayer01AndPlayer02)}),
      Clip(CharasAnimation::naguriai, 1.6f,
           {Track("p1x", {{0, 0}, {0.3f, 250}, {0.5f, 210}, {0.7f, 250}, {0.9f, 210}, {1.1f, 250}, {1.5f, 0}}),
            Track("p2x", {{0, 0}, {0.3f, -250}, {0.5f, -210}, {0.7f, -250}, {0.9f, -210}, {1.1f, -250}, {1.5f, 0}})},
           {Event(0, kCameraTrackPlayer01OrPlayer02)}),
      Clip(CharasAnimation::yokeai, 1.4f,
           {Track("p1x", {{0, 0}, {0.35f, 300}, {0.7f, 0}}), Track("p2y", {{0.1f, 0}, {0.3f, -100}, {0.5f, 0}}),
            Track("p2x", {{0.7f, 0}, {1.05f, -300}, {1.4f, 0}}), Track("p1y", {{0.8f, 0}, {1.0f, -100}, {1.2f, 0}})},
           {Event(0, kCameraTrackPlayer01AndPlayer02)}),
  };
  for (bool lands : {true, false}) {
    clips.push_back(BAttack(lands));
    clips.push_back(BRengeki(lands));
    clips.push_back(BHissatsu(lands));
  }
  clips.push_back(BWin());
  const std::vector<std::pair<CharasAnimation, CharasAnimation>> mirrors{
      {CharasAnimation::BAttack, CharasAnimation::AAttack},
      {CharasAnimation::BAttackADodge, CharasAnimation::AAttackBDodge},
      {CharasAnimation::BRengeki, CharasAnimation::ARengeki},
      {CharasAnimation::BRengekiADodge, CharasAnimation::ARengekiBDodge},
      {CharasAnimation::BHissatsu, CharasAnimation::AHissatsu},
      {CharasAnimation::BHissatsuADodge, CharasAnimation::AHissatsuBDodge},
      {CharasAnimation::BWin, CharasAnimation::AWin}};
  // Walks a copy, because push_back may reallocate clips under a running loop. The clips added
  // carry A names, so no later pair matches them.
  for (auto [b, a] : mirrors)
    for (const AnimationClip& clip : std::vector<AnimationClip>(clips))
      if (clip.name == ToString(b)) clips.push_back(Mirror(clip, a));
  return clips;
}

std::vector<engine::AnimatorTransition> StageClips::Transitions() {
  std::vector<engine::AnimatorTransition> transitions;
  // Runs by number from wait to BWin, so the values between must be consecutive, and one added
  // after BWin would get no transition.
  for (int value = static_cast<int>(CharasAnimation::wait); value <= static_cast<int>(CharasAnimation::BWin); ++value) {
    const std::string name(ToString(static_cast<CharasAnimation>(value)));
    transitions.push_back({"", name, name});
  }
  return transitions;
}

AnimationClip StageClips::OPCameraClip() {
  // Holds on one side until 1.0 s, sweeps to the other by 1.4 s, and from 2.0 s returns to the
  // centre while zoom goes from 1.5 to 1. OPCameraEnd falls on the clip's last moment, 2.4 s.
  // Clips does not include this clip.
  return {"OPCamera",
          2.4f,
          false,
          {Track("cx", {{0, -420}, {1.0f, -420}, {1.4f, 420}, {2.0f, 420}, {2.4f, 0}}),
           Track("cy", {{0, 40}, {2.0f, 40}, {2.4f, 0}}), Track("zoom", {{0, 1.5f}, {2.0f, 1.5f}, {2.4f, 1.0f}})},
          {Event(2.4f, "OPCameraEnd")}};
}

}  // namespace doodle::battle
