#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Picture.h"
#include "engine/Result.h"

namespace doodle::paint {

// Camera pixels into pictures, free of any device: the V4L2 side hands over raw buffers.
class CameraFrame {
 public:
  static constexpr int kInputSize = 50;
  static constexpr int kFps = 30;

  // Packed YUYV 4:2:2 (BT.601, video range), rows top-down with `stride` bytes each, into RGBA
  // with (0, 0) at the lower left. Fails when the buffer is shorter than the frame.
  static Result<engine::Picture> FromYuyv(std::span<const uint8_t> bytes, int width, int height, size_t stride);

  // The side × side block at the frame's lower-left corner (side = the shorter side), resized to
  // 50 × 50 by nearest-neighbour sampling, point-filtered. An empty frame gives an empty picture.
  static engine::Picture LowerLeftSquare(const engine::Picture& frame, int size = kInputSize);
};

}  // namespace doodle::paint
