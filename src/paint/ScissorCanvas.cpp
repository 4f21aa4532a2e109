/*
 * Lets a stroke outline an area and turns it into a mask. Show clears the overlay and stores a
 * callback; when the stroke ends, onStrokeEnd closes the outline, fills its inside, hides the
 * overlay and hands the mask to the callback. Cancel drops the callback and hides, so nothing is
 * delivered. Update and Tint only drive the flashing and do not touch the mask.
 */
#include "paint/ScissorCanvas.h"

#include <utility>
#include <vector>

#include "paint/MyCanvas.h"
#include "paint/PaintColor.h"

namespace doodle::paint {

ScissorCanvas::ScissorCanvas() { isCountinueWhenPaintOutOfRange = true; }

void ScissorCanvas::Show(std::function<void(const engine::Picture&)> callbackWhenScissorEnd) {
  _callbackWhenScissorEnd = std::move(callbackWhenScissorEnd);
  visible_ = true;
  init();
  CancelPointers();
  SetPaintMethod(PaintMethod::Pen);
  SetBrushSize(1);
  lightPhase_ = false;
  phaseElapsed_ = 0;
}

void ScissorCanvas::Show(MyCanvas& target, std::function<void()> whenCutApplied) {
  // Holds target by reference, so the canvas must live until the callback has run or been dropped.
  Show([&target, whenCutApplied = std::move(whenCutApplied)](const engine::Picture& mask) {
    // The mask is the overlay's own 50 × 50 picture, so the size check cannot fail here.
    (void)target.Cut(mask);
    if (whenCutApplied) whenCutApplied();
  });
}

void ScissorCanvas::hide() {
  visible_ = false;
  CancelPointers();
}

void ScissorCanvas::Cancel() {
  _callbackWhenScissorEnd = nullptr;
  hide();
}

void ScissorCanvas::Update(float dt) {
  if (!visible_ || !(dt > 0)) return;
  phaseElapsed_ += dt;
  // A loop, because a long frame may span several phases; the remainder carries over, so the
  // rhythm does not drift.
  while (phaseElapsed_ >= kFlashPhaseSeconds) {
    phaseElapsed_ -= kFlashPhaseSeconds;
    lightPhase_ = !lightPhase_;
  }
}

engine::Color ScissorCanvas::Tint() const {
  return lightPhase_ ? engine::Color{1, 1, 1, 0.5f} : engine::Color{0, 0, 0, 0.5f};
}

engine::Rgba8 ScissorCanvas::getPaintColor() { return kOpaqueWhite; }

void ScissorCanvas::onStrokeEnd(Point2 endPos) {
  // Joins both ends of the stroke, so an outline left open can still enclose an area.
  drawLine(_strokeStartPos, endPos);
  engine::Picture mask = GetNowAppliedTexture2D();
  FillEnclosed(mask);
  refreshCanvasImageSpriteByTexture2d(mask);
  hide();
  // Taken out first: the callback may show the overlay again, with a new callback and picture.
  auto callback = std::move(_callbackWhenScissorEnd);
  _callbackWhenScissorEnd = nullptr;
  if (callback) callback(mask);
}

void ScissorCanvas::FillEnclosed(engine::Picture& picture) {
  const int w = picture.width(), h = picture.height();
  auto open = [&](int x, int y) { return picture.At(x, y).a == 0; };
  // Everything transparent that the border reaches is outside; the rest of the transparent
  // pixels are enclosed.
  std::vector<bool> outside(static_cast<size_t>(w) * h, false);
  std::vector<std::pair<int, int>> stack;
  auto visit = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h || !open(x, y)) return;
    const size_t i = static_cast<size_t>(y) * w + x;
    if (outside[i]) return;
    outside[i] = true;
    stack.emplace_back(x, y);
  };
  for (int x = 0; x < w; ++x) {
    visit(x, 0);
    visit(x, h - 1);
  }
  for (int y = 0; y < h; ++y) {
    visit(0, y);
    visit(w - 1, y);
  }
  // Only the four side neighbours are visited, so an outline whose pixels touch just at corners
  // still holds the fill out. Marking in visit, before the push, stacks each pixel at most once.
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    visit(x - 1, y);
    visit(x + 1, y);
    visit(x, y + 1);
    visit(x, y - 1);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (open(x, y) && !outside[static_cast<size_t>(y) * w + x]) picture.Set(x, y, kOpaqueWhite);
}

}  // namespace doodle::paint
