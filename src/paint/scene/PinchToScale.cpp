/*
 * Zooms one node by moving its pivot under a chosen point and then changing its scale, so the
 * growth spreads out from that point. A pinch fixes the pivot and the base scale once in
 * OnPinchStart, and OnPinch only rescales; ZoomAbout does both in one call. SetTarget has to come
 * first, as it stores the state that ResetScale restores, and without a live target the calls
 * change nothing.
 */
#include "paint/scene/PinchToScale.h"

#include <algorithm>
#include <cmath>

namespace doodle::paint {

void PinchToScale::SetTarget(engine::Node& target) {
  target_ = target.Ref();
  initScale_ = target.scale;
  initPos_ = target.position;
  initPivot_ = target.pivot;
}

float PinchToScale::Scale() const {
  engine::Node* node = target_.Get();
  return node && initScale_.x != 0 ? node->scale.x / initScale_.x : 1;
}

// The exact comparison works because ResetScale puts back the stored scale itself, and a number
// divided by itself is 1.
bool PinchToScale::IsZoomed() const { return Scale() != 1; }

bool PinchToScale::PivotAt(engine::Vec2 point) {
  engine::Node* node = target_.Get();
  if (!node) return false;
  const engine::Rect rect = node->WorldRect();
  if (!(rect.width > 0 && rect.height > 0) || !rect.Contains(point)) return false;
  // The pivot is a fraction of the node's rectangle: for a node at (340, 32) sized 600 × 600, the
  // point (490, 332) gives (0.25, 0.5).
  const engine::Vec2 pivot{(point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height};
  // Where the new pivot sits now, so the node does not jump when the pivot moves.
  const engine::Vec2 parentScale = node->parent() ? node->parent()->WorldScale() : engine::Vec2{1, 1};
  const engine::Rect parentRect =
      node->parent() ? node->parent()->WorldRect() : engine::Rect{0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
  const engine::Vec2 anchorPoint{parentRect.x + node->anchor.x * parentRect.width,
                                 parentRect.y + node->anchor.y * parentRect.height};
  if (parentScale.x == 0 || parentScale.y == 0) return false;
  node->pivot = pivot;
  // Position is the pivot's offset from the anchor in the parent's units, hence the division by
  // the parent's world scale.
  node->position = {(point.x - anchorPoint.x) / parentScale.x, (point.y - anchorPoint.y) / parentScale.y};
  return true;
}

void PinchToScale::SetScale(float relative) {
  engine::Node* node = target_.Get();
  if (!node) return;
  if (!std::isfinite(relative) || relative < 1) {
    ResetScale();
    return;
  }
  relative = std::min(relative, kMaxScale);
  node->scale = {initScale_.x * relative, initScale_.y * relative};
}

void PinchToScale::OnPinchStart(float, engine::Vec2 centre) {
  if (!target_.Get()) return;
  // OnPinch's ratio counts from the start of the pinch, so it multiplies this fixed scale; using
  // the current one would compound every frame. From 2, a ratio of 1.5 gives 3, and a ratio of 3
  // gives 6, cut to 4.
  startScale_ = Scale();
  PivotAt(centre);
}

void PinchToScale::OnPinch(float, float, float ratio) {
  if (!target_.Get()) return;
  SetScale(startScale_ * ratio);
}

void PinchToScale::ZoomAbout(engine::Vec2 point, float steps) {
  if (!target_.Get() || steps == 0 || !std::isfinite(steps)) return;
  // Ten notches are a factor of about 9.3, more than the whole range from 1 to kMaxScale, so the
  // clamp costs no zoom and keeps the power finite.
  const float scale = Scale() * std::pow(kWheelFactor, std::clamp(steps, -10.0f, 10.0f));
  // Tested before PivotAt, so zooming out past the start resets the node even when the point lies
  // off it.
  if (scale < 1) {
    ResetScale();
    return;
  }
  if (!PivotAt(point)) return;
  SetScale(scale);
}

void PinchToScale::ResetScale() {
  engine::Node* node = target_.Get();
  if (!node) return;
  node->scale = initScale_;
  node->position = initPos_;
  node->pivot = initPivot_;
}

}  // namespace doodle::paint
