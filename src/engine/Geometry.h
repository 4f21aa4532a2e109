#pragma once

namespace doodle::engine {

// Canvas coordinates: 1280 × 720 logical pixels, (0, 0) at the top left, y grows downward.
inline constexpr float kCanvasWidth = 1280;
inline constexpr float kCanvasHeight = 720;

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
};

// An axis-aligned rectangle in canvas coordinates; (x, y) is its top-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
  float Right() const { return x + width; }
  float Bottom() const { return y + height; }
  Vec2 Center() const { return {x + width / 2, y + height / 2}; }
  // Half-open, so two touching rectangles never both contain a point on their shared edge.
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

}  // namespace doodle::engine
