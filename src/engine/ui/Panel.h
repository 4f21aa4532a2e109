#pragma once

#include "engine/Behaviour.h"
#include "engine/Palette.h"

namespace doodle::engine::ui {

// A filled rectangle with an optional outline and the darker bottom edge of the art style.
// Blocks pointers below it unless raycastTarget is off, so a dialog panel takes clicks.
class Panel : public Behaviour {
 public:
  Panel() = default;
  explicit Panel(Color fill) : fill(fill) {}

  Color fill = palette::Paper;
  Color outline = palette::Ink;
  bool outlined = true;
  bool shadedBottom = true;
  bool raycastTarget = true;

  bool ReceivesPointer() const override { return raycastTarget; }
};

}  // namespace doodle::engine::ui
