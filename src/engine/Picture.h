#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace doodle::engine {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// Colour channels as floats 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  static Color FromRgba8(Rgba8 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
  // Each channel rounded to 8 bits, clamped to 0..1 first (NaN counts as 0).
  Rgba8 ToRgba8() const;
};

// RGBA8 pixels with (0, 0) at the lower left, rows stored from the bottom row upward.
class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, Rgba8 fill = {});
  Picture(int width, int height, std::vector<Rgba8> pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }

  Rgba8 At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Rgba8 c) { pixels_[Index(x, y)] = c; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  const std::vector<Rgba8>& pixels() const { return pixels_; }
  std::vector<Rgba8>& pixels() { return pixels_; }

  // Nearest-neighbour sampling when drawn enlarged; pixel art keeps sharp edges.
  bool pointFilter = true;

  friend bool operator==(const Picture& a, const Picture& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba8> pixels_;
};

}  // namespace doodle::engine
