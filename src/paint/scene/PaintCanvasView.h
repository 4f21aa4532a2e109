#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "engine/Behaviour.h"
#include "engine/Picture.h"
#include "engine/ui/Image.h"
#include "paint/BasePaintableCanvas.h"

namespace doodle::paint {

// Puts a canvas on screen: shows its picture in an image of the same node and hands it the
// node's pointers in canvas pixels (the image's drawn rectangle is the 50 × 50 area, whatever
// the zoom). Touches that land elsewhere are forwarded too, off the canvas, so a second finger
// anywhere stops the stroke (the canvas paints nothing while two pointers are down).
class PaintCanvasView : public engine::Behaviour {
 public:
  // Shares the canvas: the scene's controller and this view may go away in either order.
  PaintCanvasView(std::shared_ptr<BasePaintableCanvas> canvas, engine::ui::Image& image);

  // Canvas pixels (x right, y up, 0..50) of a canvas point; outside the picture gives values
  // outside 0..50.
  Point2 ToCanvas(engine::Vec2 point) const;
  // The canvas point at the centre of canvas pixel (x, y).
  engine::Vec2 ToScreen(int x, int y) const;
  // The rectangle the picture is drawn in.
  engine::Rect PictureRect() const { return image_.DrawRect(); }

  // Shows the canvas's picture now (also done every frame when it changed).
  void Refresh();

  bool ReceivesPointer() const override { return true; }
  void OnPointerDown(const engine::PointerEvent& event) override;
  void OnDrag(const engine::PointerEvent& event) override;
  void OnPointerUp(const engine::PointerEvent& event) override;
  void Update(float dt) override;
  void OnDisable() override;

 private:
  std::shared_ptr<BasePaintableCanvas> canvasOwner_;
  BasePaintableCanvas& canvas_;
  engine::ui::Image& image_;
  uint64_t shownRevision_ = UINT64_MAX;
  std::set<int> forwarded_;
};

}  // namespace doodle::paint
