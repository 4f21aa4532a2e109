#pragma once

#include <cstddef>
#include <functional>

#include "engine/Sequence.h"

namespace doodle::sceneutil {

// Makes `count` items a few at a time: one frame's wait, then `perFrame` items a frame, so a page
// fills in the same frames on every machine. `make` returns false to stop early (its parent is gone).
engine::Sequence MakeStaggered(size_t count, size_t perFrame, std::function<bool(size_t index)> make);

}  // namespace doodle::sceneutil
