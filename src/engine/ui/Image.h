#pragma once

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Palette.h"
#include "engine/Sprite.h"

namespace doodle::engine::ui {

// A picture, or a plain palette colour when there is none. The colour tints the picture.
class Image : public Behaviour {
 public:
  Image() = default;
  explicit Image(PicturePtr picture) : picture(std::move(picture)) {}
  explicit Image(Color color) : color(color) {}

  PicturePtr picture;
  Color color = palette::White;
  bool preserveAspect = true;
  // Draw at the largest whole-number scale that fits (pixel art never blurs).
  bool integerScale = true;
  bool flipX = false;
  bool raycastTarget = false;

  // Where the picture lands inside the node's rect, centred; the whole rect when there is no picture.
  Rect DrawRect() const;

  bool ReceivesPointer() const override { return raycastTarget; }
};

}  // namespace doodle::engine::ui
