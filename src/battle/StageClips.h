#pragma once

#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"

namespace doodle::battle {

// The stage's clips, one per CharasAnimation value (named after it), and the trigger transitions
// that start them. Tracks move the two figures relative to their places: "p1x", "p1y", "p1rot",
// "p2x", … and the special-move glow "p1fx", "p2fx" (0…1). Events: "AttackHit" at the impact of
// every clip that deals damage, "Dodge" where a struck figure gets out of the way, and the camera
// events. Dodging clips frame both figures.
class StageClips {
 public:
  static constexpr std::string_view kAttackHit = "AttackHit";
  static constexpr std::string_view kDodge = "Dodge";
  static constexpr std::string_view kCameraTrackPlayer01 = "CameraTrackPlayer01";
  static constexpr std::string_view kCameraTrackPlayer02 = "CameraTrackPlayer02";
  static constexpr std::string_view kCameraTrackPlayer01AndPlayer02 = "CameraTrackPlayer01AndPlayer02";
  static constexpr std::string_view kCameraTrackPlayer01OrPlayer02 = "CameraTrackPlayer01OrPlayer02";
  static constexpr std::string_view kCameraP01Win = "CameraP01Win";
  static constexpr std::string_view kCameraP02Win = "CameraP02Win";

  static std::vector<engine::AnimationClip> Clips();
  static std::vector<engine::AnimatorTransition> Transitions();
  // The opening camera move: tracks "cx", "cy", "zoom"; its last event is "OPCameraEnd".
  static engine::AnimationClip OPCameraClip();
};

}  // namespace doodle::battle
