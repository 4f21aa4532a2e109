/*
 * Keeps a camera's view angle between 1 and 179 degrees.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

namespace doodle::engine {

void Camera::SetFieldOfView(float degrees) {
  // NaN is neither below nor above a limit, so clamping would let it through.
  if (std::isnan(degrees)) return;
  fieldOfView_ = std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
}

}  // namespace doodle::engine
