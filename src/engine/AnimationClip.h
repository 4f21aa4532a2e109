#pragma once

#include <string>
#include <vector>

namespace doodle::engine {

struct Keyframe {
  float time = 0;
  float value = 0;
};

// One animated value. Node properties: "x", "y", "scale", "scaleX", "scaleY", "rotation", "alpha";
// any other name is only sampled (Animator::Value) for the scene's own use.
struct AnimationTrack {
  std::string property;
  std::vector<Keyframe> keys;  // sorted by time; linear between keys, held before and after
  float Sample(float time) const;
};

// A named moment of a clip, e.g. "Hit" or "End"; delivered once each time the playhead passes it.
struct AnimationEvent {
  float time = 0;
  std::string name;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
};

// from "" means any clip. trigger "" means: when `from` (a clip that does not loop) has played to
// its end.
struct AnimatorTransition {
  std::string from;
  std::string trigger;
  std::string to;
};

}  // namespace doodle::engine
