#pragma once

#include "engine/Picture.h"

namespace doodle::paint {

// The canvases store 8-bit pixels; picker colours are floats and are rounded once, here.
engine::Rgba8 ToRgba8(engine::Color color);

inline constexpr engine::Rgba8 kTransparent{0, 0, 0, 0};
inline constexpr engine::Rgba8 kOpaqueWhite{255, 255, 255, 255};

}  // namespace doodle::paint
