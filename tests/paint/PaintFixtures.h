#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/Picture.h"
#include "paint/BasePaintableCanvas.h"

namespace doodle::paint::testing {

using Pixel = std::pair<int, int>;

inline constexpr engine::Rgba8 kRed{255, 0, 0, 255};
inline constexpr engine::Rgba8 kBlue{0, 0, 255, 255};
inline constexpr engine::Rgba8 kClear{0, 0, 0, 0};

// Every pixel that is not fully transparent (0, 0, 0, 0), bottom row first.
inline std::vector<Pixel> Painted(const engine::Picture& picture) {
  std::vector<Pixel> pixels;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.At(x, y) != engine::Rgba8{}) pixels.emplace_back(x, y);
  return pixels;
}

// One pointer: down at the first point, dragged through the rest, up at the last.
inline void Stroke(BasePaintableCanvas& canvas, std::initializer_list<Point2> points, int pointer = 0) {
  const Point2* p = points.begin();
  canvas.OnPointerDown(pointer, *p);
  for (++p; p != points.end(); ++p) canvas.OnDrag(pointer, *p);
  canvas.OnPointerUp(pointer, *(points.end() - 1));
}

// A tap on the centre of pixel (x, y).
inline void Tap(BasePaintableCanvas& canvas, int x, int y) { Stroke(canvas, {{x + 0.5f, y + 0.5f}}); }

}  // namespace doodle::paint::testing
