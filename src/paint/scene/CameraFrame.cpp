/*
 * Converts raw YUYV camera buffers into upright RGBA pictures and samples a small square out of a
 * picture. FromYuyv checks size and stride against the buffer before it reads a byte, then flips
 * the row order. LowerLeftSquare works on such a picture and needs no device.
 */
#include "paint/scene/CameraFrame.h"

#include <algorithm>
#include <string>

namespace doodle::paint {
namespace {

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Integer BT.601 video-range YCbCr → RGB.
engine::Rgba8 YuvToRgb(int y, int u, int v) {
  const int c = y - 16, d = u - 128, e = v - 128;
  return {Clamp((298 * c + 409 * e + 128) >> 8), Clamp((298 * c - 100 * d - 208 * e + 128) >> 8),
          Clamp((298 * c + 516 * d + 128) >> 8), 255};
}

}  // namespace

Result<engine::Picture> CameraFrame::FromYuyv(std::span<const uint8_t> bytes, int width, int height, size_t stride) {
  if (width <= 0 || height <= 0 || width % 2 != 0) return Error{"bad YUYV frame size"};
  if (stride < static_cast<size_t>(width) * 2) return Error{"YUYV stride shorter than a row"};
  // The last row may lack its padding: width 4, height 2 and stride 10 need 10 + 8 = 18 bytes.
  const size_t needed = stride * static_cast<size_t>(height - 1) + static_cast<size_t>(width) * 2;
  if (bytes.size() < needed)
    return Error{"YUYV frame of " + std::to_string(bytes.size()) + " bytes, " + std::to_string(needed) + " needed"};
  engine::Picture picture(width, height);
  for (int row = 0; row < height; ++row) {
    const uint8_t* p = bytes.data() + stride * static_cast<size_t>(row);
    const int y = height - 1 - row;  // the camera's first row is the top
    // Four bytes Y0 U Y1 V carry two pixels sharing one U and V, hence the even width.
    for (int x = 0; x < width; x += 2, p += 4) {
      picture.Set(x, y, YuvToRgb(p[0], p[1], p[3]));
      picture.Set(x + 1, y, YuvToRgb(p[2], p[1], p[3]));
    }
  }
  return picture;
}

engine::Picture CameraFrame::LowerLeftSquare(const engine::Picture& frame, int size) {
  const int side = std::min(frame.width(), frame.height());
  if (side <= 0 || size <= 0) return {};
  engine::Picture square(size, size);
  // Integer division stays inside the block: side 480 and size 50 map x = 49 to column 470.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) square.Set(x, y, frame.At(x * side / size, y * side / size));
  square.pointFilter = true;
  return square;
}

}  // namespace doodle::paint
