#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "core/ApplicationUtility.h"
#include "engine/Picture.h"
#include "engine/Result.h"

namespace doodle::paint {

using core::PixelPoint;
using core::Point2;

// A 50 × 50 picture painted by pointer strokes. Positions are local to the canvas rectangle:
// (0, 0) at its lower-left corner, up to its size (by default 50 × 50, i.e. canvas pixels).
//
// Pointers: forward every pointer of the screen (mouse and touches, each with its own id). A
// stroke belongs to the pointer that began it on the canvas while no other pointer was down; the
// moment a second pointer goes down, painting stops until every pointer has lifted, so a pinch
// never paints and never leaves a line from another finger.
class BasePaintableCanvas {
 public:
  static constexpr int WIDTH = 50;
  static constexpr int HEIGHT = 50;

  enum class PaintMethod { Pen, Baketsu };

  BasePaintableCanvas();
  virtual ~BasePaintableCanvas() = default;
  BasePaintableCanvas(const BasePaintableCanvas&) = delete;
  BasePaintableCanvas& operator=(const BasePaintableCanvas&) = delete;

  // A fresh, fully transparent picture.
  void init();
  const engine::Picture& GetNowAppliedTexture2D() const { return picture_; }
  void refreshCanvasImageSpriteByTexture2d(engine::Picture picture);
  // Grows on every change of the picture, so a renderer re-uploads only when needed.
  uint64_t Revision() const { return revision_; }

  void SetCanvasSize(core::RectSize size) { rect_ = size; }
  core::RectSize CanvasSize() const { return rect_; }

  void OnPointerDown(int pointerId, Point2 position);
  void OnDrag(int pointerId, Point2 position);
  void OnPointerUp(int pointerId, Point2 position);
  // Forgets every pointer and abandons the stroke without its end (canvas hidden, focus lost).
  void CancelPointers();
  bool isMultiTouch() const { return down_.size() > 1; }
  bool IsStroking() const { return strokePointer_.has_value(); }

  void SetBrushSize(int size) { _paintBrushSize = size < 1 ? 1 : size; }
  int BrushSize() const { return _paintBrushSize; }
  void SetPaintMethod(PaintMethod method) { paintMethod = method; }
  PaintMethod GetPaintMethod() const { return paintMethod; }

  // One paint step every half pixel of the way; the end itself is left to the next step.
  void drawLine(Point2 start, Point2 end);

  // Lays the drawing over `under` by source-over blending; the result becomes the picture.
  Status Compose(const engine::Picture& under);
  // Clears every pixel whose pixel in the mask has alpha 0.
  Status Cut(const engine::Picture& cutRange);

  PixelPoint PixelAt(Point2 position) const;

 protected:
  virtual void onStrokeStart(Point2) {}
  virtual void onStrokeEnd(Point2) {}
  // Runs right before the picture first changes in an edit; the picture is still the old one.
  virtual void onBeforeChange() {}
  // The end of a stroke or of a Compose / Cut, whether or not anything changed.
  virtual void onEditEnd() {}
  virtual engine::Rgba8 getPaintColor() = 0;
  // A hidden overlay starts no strokes.
  virtual bool acceptsStrokes() const { return true; }

  void paintPoint(Point2 position);
  void drawPointByPen(PixelPoint pixel);
  void paintByBaketsu(PixelPoint pixel);
  void applyChanges() { ++revision_; }
  // Exchanges the picture with `other` without copying either (undo and redo move pictures).
  void swapPicture(engine::Picture& other) {
    std::swap(picture_, other);
    applyChanges();
  }

  bool isCountinueWhenPaintOutOfRange = false;

 private:
  void EndStroke();
  Status RequireCanvasSize(const engine::Picture& picture, const char* what) const;

  engine::Picture picture_;
  core::RectSize rect_{WIDTH, HEIGHT};
  uint64_t revision_ = 0;
  int _paintBrushSize = 1;
  PaintMethod paintMethod = PaintMethod::Pen;

  std::set<int> down_;
  std::optional<int> strokePointer_;
  // Set once two pointers were down together; cleared when the last one lifts.
  bool heldByMultiTouch_ = false;
  Point2 _beforePos;
};

}  // namespace doodle::paint
