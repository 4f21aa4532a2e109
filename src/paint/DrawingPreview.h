#pragma once

#include <cstdint>
#include <string>

#include "core/Charactor.h"
#include "core/Language.h"
#include "engine/Picture.h"
#include "engine/Result.h"

namespace doodle::paint {

// What finishing the current drawing would give, storing nothing. It is worked out from the canvas
// pixels through the functions generation uses (the draws, the element vote, rank and cost), with
// no PNG encode and no picture decode, so it is cheap enough for every stroke.
struct DrawingPreview {
  core::Charactor::Zokusei element = core::Charactor::Zokusei::Invalid;
  int rank = 0;
  int32_t cost = 0;
  std::string name;

  // Generation reseeds the global generator; the preview puts its state back afterwards, so
  // previewing between strokes changes no later draw.
  static Result<DrawingPreview> Of(const engine::Picture& picture, core::LANGUAGE language);
};

}  // namespace doodle::paint
