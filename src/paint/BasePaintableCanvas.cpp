/*
 * Turns pointer input into pen strokes or bucket fills on a small fixed-size picture, and offers
 * whole-picture edits that keep or cover pixels. A press starts a stroke, drags are split into
 * closely spaced points, and the release paints the last point and closes the edit. Pen, bucket,
 * Compose and Cut first find out whether a pixel would change; only then do they call
 * onBeforeChange, alter the picture and call applyChanges. A second pointer stops painting until
 * all pointers are up.
 */
#include "paint/BasePaintableCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "paint/BucketFill.h"
#include "paint/PaintColor.h"

namespace doodle::paint {
namespace {

bool InCanvas(PixelPoint p) {
  return p.x >= 0 && p.y >= 0 && p.x < BasePaintableCanvas::WIDTH && p.y < BasePaintableCanvas::HEIGHT;
}

PixelPoint Clamped(PixelPoint p) {
  return {std::clamp(p.x, 0, BasePaintableCanvas::WIDTH - 1), std::clamp(p.y, 0, BasePaintableCanvas::HEIGHT - 1)};
}

// Clamps before rounding, so a value slightly outside 0 to 255 through float error cannot wrap
// around in the cast.
uint8_t Byte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))); }

// Straight (not premultiplied) source-over; exact at alpha 0 and 255, where it is a plain pick.
engine::Rgba8 SourceOver(engine::Rgba8 top, engine::Rgba8 under) {
  if (top.a == 255) return top;
  if (top.a == 0) return under;
  const float ta = top.a / 255.0f;
  const float ua = under.a / 255.0f;
  // The early returns leave a top alpha from 1 to 254, so outA is above zero and the division is
  // defined. For example, red 200 at alpha 128 over opaque red 100 gives 200 × 0.502 + 100 ×
  // 0.498, about 150.
  const float outA = ta + ua * (1 - ta);
  auto mix = [&](uint8_t t, uint8_t u) { return Byte((t * ta + u * ua * (1 - ta)) / outA); };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), Byte(outA * 255.0f)};
}

}  // namespace

BasePaintableCanvas::BasePaintableCanvas() { init(); }

void BasePaintableCanvas::init() {
  picture_ = engine::Picture(WIDTH, HEIGHT, kTransparent);
  applyChanges();
}

void BasePaintableCanvas::refreshCanvasImageSpriteByTexture2d(engine::Picture picture) {
  picture_ = std::move(picture);
  applyChanges();
}

PixelPoint BasePaintableCanvas::PixelAt(Point2 position) const {
  return core::ApplicationUtility::PointToPixelPoint(position, rect_, WIDTH, HEIGHT);
}

void BasePaintableCanvas::OnPointerDown(int pointerId, Point2 position) {
  // A repeated press of a pointer that is already down is ignored, so it cannot restart the
  // stroke.
  if (!down_.insert(pointerId).second) return;
  if (down_.size() > 1) {
    heldByMultiTouch_ = true;
    return;
  }
  // Tested after the pointer was recorded, so a finger resting outside the canvas still counts
  // towards multi-touch.
  const bool onCanvas = position.x >= 0 && position.y >= 0 && position.x < rect_.width && position.y < rect_.height;
  if (!onCanvas || !acceptsStrokes()) return;
  strokePointer_ = pointerId;
  _beforePos = position;
  onStrokeStart(position);
}

void BasePaintableCanvas::OnDrag(int pointerId, Point2 position) {
  // Without a stroke the optional is empty and equals no id, so drags from other pointers end here
  // as well.
  if (strokePointer_ != pointerId || heldByMultiTouch_) return;
  drawLine(_beforePos, position);
  _beforePos = position;
}

void BasePaintableCanvas::OnPointerUp(int pointerId, Point2 position) {
  if (down_.erase(pointerId) == 0) return;
  if (strokePointer_ == pointerId) {
    // A stroke broken by a second finger gets no last point and no onStrokeEnd, but onEditEnd
    // still runs to close the edit.
    const bool paints = !heldByMultiTouch_;
    strokePointer_.reset();
    if (paints) {
      paintPoint(position);
      onStrokeEnd(position);
    }
    onEditEnd();
  }
  // Cleared only when the last pointer lifts, so the finger left over from a two-finger gesture
  // does not start painting.
  if (down_.empty()) heldByMultiTouch_ = false;
}

// Drops the pointers without painting a last point or calling onStrokeEnd, yet closes an edit that
// was open.
void BasePaintableCanvas::CancelPointers() {
  const bool stroking = strokePointer_.has_value();
  down_.clear();
  strokePointer_.reset();
  heldByMultiTouch_ = false;
  if (stroking) onEditEnd();
}

void BasePaintableCanvas::drawLine(Point2 start, Point2 end) {
  const Point2 delta{end.x - start.x, end.y - start.y};
  const PixelPoint span = PixelAt(delta);
  // 64-bit so that a wild coordinate cannot overflow; the step count is bounded below.
  const int64_t m = std::max(std::llabs(static_cast<int64_t>(span.x)), std::llabs(static_cast<int64_t>(span.y)));
  // Beyond a few canvas widths more steps only repaint the same edge pixels.
  const int64_t steps = std::clamp<int64_t>(2 * m, 1, 4 * (WIDTH + HEIGHT) * 64);
  // Two steps per pixel of the longer axis leave no gaps: a span of 10 by 4 pixels gives 20 steps
  // of about half a pixel across. A drag within one pixel still gets one step.
  const Point2 step{delta.x / static_cast<float>(steps), delta.y / static_cast<float>(steps)};
  Point2 at = start;
  // Paints the start but not the end, which is painted by the next segment or by OnPointerUp.
  for (int64_t i = 0; i < steps; ++i) {
    paintPoint(at);
    at.x += step.x;
    at.y += step.y;
  }
}

void BasePaintableCanvas::paintPoint(Point2 position) {
  if (heldByMultiTouch_) return;
  const PixelPoint pixel = PixelAt(position);
  // When points outside are let through, the pen moves them to the nearest edge pixel and the
  // bucket ignores them.
  if (!InCanvas(pixel) && !isCountinueWhenPaintOutOfRange) return;
  switch (paintMethod) {
    case PaintMethod::Pen: drawPointByPen(pixel); break;
    case PaintMethod::Baketsu: paintByBaketsu(pixel); break;
  }
}

void BasePaintableCanvas::drawPointByPen(PixelPoint pixel) {
  const PixelPoint p = Clamped(pixel);
  int s = _paintBrushSize;
  // At the right or top edge a larger brush shrinks to one pixel rather than being cut off.
  if (p.x + s - 1 > WIDTH - 1 || p.y + s - 1 > HEIGHT - 1) s = 1;
  const engine::Rgba8 color = getPaintColor();
  // Looks for a differing pixel first, so painting over the same colour triggers no change hooks.
  bool changes = false;
  for (int y = p.y; y < p.y + s && !changes; ++y)
    for (int x = p.x; x < p.x + s && !changes; ++x) changes = picture_.At(x, y) != color;
  if (!changes) return;
  // Called while the picture still holds its old pixels, so an override can capture the state
  // before the edit.
  onBeforeChange();
  for (int y = p.y; y < p.y + s; ++y)
    for (int x = p.x; x < p.x + s; ++x) picture_.Set(x, y, color);
  applyChanges();
}

void BasePaintableCanvas::paintByBaketsu(PixelPoint pixel) {
  if (!InCanvas(pixel)) return;
  const engine::Rgba8 color = getPaintColor();
  if (picture_.At(pixel.x, pixel.y) == color) return;
  onBeforeChange();
  BucketFill::Fill(picture_, pixel.x, pixel.y, color);
  applyChanges();
}

Status BasePaintableCanvas::RequireCanvasSize(const engine::Picture& picture, const char* what) const {
  if (picture.width() == WIDTH && picture.height() == HEIGHT) return {};
  return Error{std::string(what) + " is " + std::to_string(picture.width()) + " × " + std::to_string(picture.height()) +
               ", the canvas needs 50 × 50"};
}

// Lays the current picture over the given one, so existing pixels stay on top. A wrong size
// returns before the stroke hooks run, leaving no edit open.
Status BasePaintableCanvas::Compose(const engine::Picture& under) {
  if (auto size = RequireCanvasSize(under, "the picture to compose"); !size) return size;
  onStrokeStart(_beforePos);
  engine::Picture composed(WIDTH, HEIGHT);
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) composed.Set(x, y, SourceOver(picture_.At(x, y), under.At(x, y)));
  if (composed != picture_) {
    onBeforeChange();
    picture_ = std::move(composed);
    applyChanges();
  }
  onEditEnd();
  return {};
}

// The mask acts as a yes or no: alpha 0 clears the pixel, while any other alpha, even 1, keeps it
// unchanged.
Status BasePaintableCanvas::Cut(const engine::Picture& cutRange) {
  if (auto size = RequireCanvasSize(cutRange, "the cut mask"); !size) return size;
  onStrokeStart(_beforePos);
  engine::Picture cut = picture_;
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x)
      if (cutRange.At(x, y).a == 0) cut.Set(x, y, kTransparent);
  if (cut != picture_) {
    onBeforeChange();
    picture_ = std::move(cut);
    applyChanges();
  }
  onEditEnd();
  return {};
}

}  // namespace doodle::paint
