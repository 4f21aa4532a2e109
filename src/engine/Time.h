#pragma once

#include <cstdint>

namespace doodle::engine {

// Frame time as the engine advances it; scaled values follow the time scale, unscaled ones do not.
struct Time {
  int64_t frameCount = 0;
  double time = 0;
  double unscaledTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
};

}  // namespace doodle::engine
