/*
 * Spreads the making of items over several frames, as a coroutine.
 */
#include "sceneutil/Staggered.h"

namespace doodle::sceneutil {

engine::Sequence MakeStaggered(size_t count, size_t perFrame, std::function<bool(size_t index)> make) {
  co_await engine::NextFrame{};
  for (size_t i = 0; i < count; ++i) {
    // With perFrame 3 it waits again before items 3, 6 and 9; with 0 there are no further waits.
    if (i > 0 && perFrame > 0 && i % perFrame == 0) co_await engine::NextFrame{};
    if (!make(i)) co_return;
  }
}

}  // namespace doodle::sceneutil
