/*
 * Names the pixel values for erased pixels and scissor masks.
 */
#pragma once

#include "engine/Picture.h"

namespace doodle::paint {

inline constexpr engine::Rgba8 kTransparent{0, 0, 0, 0};
inline constexpr engine::Rgba8 kOpaqueWhite{255, 255, 255, 255};

}  // namespace doodle::paint
