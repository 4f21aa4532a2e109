#pragma once

#include <functional>

#include "engine/Picture.h"
#include "paint/BasePaintableCanvas.h"

namespace doodle::paint {

class MyCanvas;

// The cut-out overlay: one stroke draws an outline, the outline is closed with a straight line
// from its start to its end, and the mask (outline plus every region it encloses, opaque white;
// the rest transparent) goes to the callback. Strokes may run off the canvas: they paint the
// nearest edge pixel.
class ScissorCanvas : public BasePaintableCanvas {
 public:
  static constexpr float kFlashPhaseSeconds = 0.5f;

  // Hidden until shown.
  ScissorCanvas();

  // Fresh transparent overlay, visible, flashing from the dark phase.
  void Show(std::function<void(const engine::Picture& mask)> callbackWhenScissorEnd);
  // The paint scene's cut: the mask cuts `target` (one undo step there), then `whenCutApplied`
  // runs (hide the blocker, play the scissors sound). `target` must outlive the overlay's stroke.
  void Show(MyCanvas& target, std::function<void()> whenCutApplied);
  void hide();
  // Esc: hides without cutting; the callback is dropped.
  void Cancel();
  bool IsVisible() const { return visible_; }

  // Advances the flash while visible.
  void Update(float dt);
  // Display tint: translucent black, then translucent white, half a second each.
  engine::Color Tint() const;

  // Paints white every transparent pixel of a region the painted pixels enclose (a 4-connected
  // transparent region that does not reach the border).
  static void FillEnclosed(engine::Picture& picture);

 protected:
  void onStrokeStart(Point2 startPos) override { _strokeStartPos = startPos; }
  void onStrokeEnd(Point2 endPos) override;
  engine::Rgba8 getPaintColor() override;
  bool acceptsStrokes() const override { return visible_; }

 private:
  std::function<void(const engine::Picture&)> _callbackWhenScissorEnd;
  Point2 _strokeStartPos;
  bool visible_ = false;
  bool lightPhase_ = false;
  float phaseElapsed_ = 0;
};

}  // namespace doodle::paint
