/*
 * Turns pointer events into canvas-pixel strokes and copies the canvas's picture into the image
 * when its revision moves. The event handlers and Update share forwarded_, the ids the canvas has
 * been told are down: a handler adds or removes its own id, then Update adds presses that landed
 * elsewhere and ends those no longer held.
 */
#include "paint/scene/PaintCanvasView.h"

#include "engine/Input.h"

namespace doodle::paint {

PaintCanvasView::PaintCanvasView(std::shared_ptr<BasePaintableCanvas> canvas, engine::ui::Image& image)
    : canvasOwner_(std::move(canvas)), canvas_(*canvasOwner_), image_(image) {
  canvas_.SetCanvasSize({BasePaintableCanvas::WIDTH, BasePaintableCanvas::HEIGHT});
  Refresh();
}

// Screen y grows downward and canvas y upward, so y is measured from the bottom edge. With a 500 ×
// 500 rectangle at (100, 100), the point (105, 595) gives (0.5, 0.5), and ToScreen(0, 0) leads
// back to (105, 595).
Point2 PaintCanvasView::ToCanvas(engine::Vec2 point) const {
  const engine::Rect r = image_.DrawRect();
  // An image without area would divide by zero; (-1, -1) lies off the canvas instead.
  if (!(r.width > 0 && r.height > 0)) return {-1, -1};
  return {(point.x - r.x) / r.width * BasePaintableCanvas::WIDTH,
          (r.Bottom() - point.y) / r.height * BasePaintableCanvas::HEIGHT};
}

engine::Vec2 PaintCanvasView::ToScreen(int x, int y) const {
  const engine::Rect r = image_.DrawRect();
  const float cw = r.width / BasePaintableCanvas::WIDTH, ch = r.height / BasePaintableCanvas::HEIGHT;
  return {r.x + (x + 0.5f) * cw, r.Bottom() - (y + 0.5f) * ch};
}

void PaintCanvasView::Refresh() {
  if (canvas_.Revision() == shownRevision_ && image_.picture) return;
  shownRevision_ = canvas_.Revision();
  // A copy per change: the renderer may still hold the previous picture this frame.
  image_.picture = std::make_shared<engine::Picture>(canvas_.GetNowAppliedTexture2D());
}

void PaintCanvasView::OnPointerDown(const engine::PointerEvent& event) {
  forwarded_.insert(event.pointerId);
  canvas_.OnPointerDown(event.pointerId, ToCanvas(event.position));
  Refresh();
}

void PaintCanvasView::OnDrag(const engine::PointerEvent& event) {
  canvas_.OnDrag(event.pointerId, ToCanvas(event.position));
  Refresh();
}

void PaintCanvasView::OnPointerUp(const engine::PointerEvent& event) {
  forwarded_.erase(event.pointerId);
  canvas_.OnPointerUp(event.pointerId, ToCanvas(event.position));
  Refresh();
}

void PaintCanvasView::Update(float) {
  const std::vector<int> down = input().DownPointers();
  for (int id : down)
    if (!forwarded_.contains(id)) {
      // Landed elsewhere: it counts as a finger, never as a stroke.
      forwarded_.insert(id);
      canvas_.OnPointerDown(id, {-1e6f, -1e6f});
    }
  for (auto it = forwarded_.begin(); it != forwarded_.end();) {
    // Reached for touches that landed elsewhere, whose release does not come through OnPointerUp
    // here.
    if (!input().IsPointerDown(*it)) {
      canvas_.OnPointerUp(*it, ToCanvas(input().PointerPosition(*it).value_or(engine::Vec2{-1e6f, -1e6f})));
      it = forwarded_.erase(it);
    } else {
      ++it;
    }
  }
  Refresh();
}

// Both sides forget together. A finger still held when updates resume comes back through Update as
// an off-canvas touch.
void PaintCanvasView::OnDisable() {
  canvas_.CancelPointers();
  forwarded_.clear();
}

}  // namespace doodle::paint
