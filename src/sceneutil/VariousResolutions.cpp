/*
 * Scales a camera's view angle once, at Start, to suit the shape of the screen.
 */
#include "sceneutil/VariousResolutions.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace doodle::sceneutil {

float VariousResolutions::FittedFieldOfView(float fieldOfView, engine::Vec2 screenPixels) {
  // A minimised window reports a zero size; there is no shape to fit then.
  if (!(screenPixels.x > 0) || !(screenPixels.y > 0)) return fieldOfView;
  // On a 4:3 screen the factor is 1.7778 / 1.3333, about 1.333, so 60 degrees becomes 80; at 16:9
  // the angle stays practically the same.
  const float fitted = fieldOfView * (kDesignAspect / (screenPixels.x / screenPixels.y));
  if (!std::isfinite(fitted)) return fieldOfView;
  return std::clamp(fitted, engine::Camera::kMinFieldOfView, kMaxFieldOfView);
}

void VariousResolutions::Start() {
  // A camera assigned beforehand is kept; the node is searched only when there is none.
  if (!Camera) Camera = node().GetComponent<engine::Camera>();
  if (!Camera) return;
  const engine::Vec2 screen = engine().ScreenSize();
  if (!(screen.x > 0) || !(screen.y > 0)) {
    engine::Log::Warning("VariousResolutions: the screen is " + std::to_string(screen.x) + " × " +
                         std::to_string(screen.y) + " pixels; the view angle stays as it is");
    return;
  }
  Camera->SetFieldOfView(FittedFieldOfView(Camera->fieldOfView(), screen));
}

}  // namespace doodle::sceneutil
