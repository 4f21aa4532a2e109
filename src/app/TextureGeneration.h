#pragma once

#include <cstdint>

namespace doodle::app {

// A number for every set of pixels put into a texture, never used twice (a texture's address may
// be), so a frame's drawings can be compared with the last frame's.
inline uint64_t NextTextureGeneration() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace doodle::app
