#pragma once

namespace doodle::app {

struct LogicalPoint {
  float x = 0, y = 0;
};

// Where the 1280 × 720 logical canvas sits inside a window of any size: scaled evenly, centred, the
// rest letterboxed. The scale snaps down to quarter steps so one UI pixel (4 logical px) covers a whole
// number of window pixels; windows too small for a quarter step get the exact fit.
class Viewport {
 public:
  static constexpr int kLogicalWidth = 1280;
  static constexpr int kLogicalHeight = 720;

  Viewport() = default;
  Viewport(int windowWidth, int windowHeight);

  float scale() const { return scale_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Logical coordinates have (0, 0) at the top left, like the window; points in the bars map outside
  // 0..1280 × 0..720.
  LogicalPoint WindowToLogical(float windowX, float windowY) const;
  LogicalPoint LogicalToWindow(float logicalX, float logicalY) const;
  bool InsideCanvas(LogicalPoint p) const;

 private:
  float scale_ = 1;
  int x_ = 0, y_ = 0;
  int width_ = kLogicalWidth, height_ = kLogicalHeight;
};

}  // namespace doodle::app
