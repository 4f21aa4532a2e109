#pragma once

#include <optional>

#include "engine/Picture.h"
#include "engine/Result.h"

namespace doodle::paint {

// A live camera stream. The device side (V4L2 in the game window) implements it; the paint scene
// only sees pictures, so it runs headless and in tests without a camera.
class ImageSource {
 public:
  virtual ~ImageSource() = default;

  // Opens the device asking for about this size and rate; the error says why there is no stream
  // (no camera, busy, no usable format).
  virtual Status Start(int width, int height, int fps) = 0;
  virtual bool IsPlaying() const = 0;
  virtual void Stop() = 0;
  // The newest frame that arrived since the last call, RGBA with (0, 0) at the lower left;
  // nullopt while no new frame is there.
  virtual std::optional<engine::Picture> TakeFrame() = 0;
};

}  // namespace doodle::paint
