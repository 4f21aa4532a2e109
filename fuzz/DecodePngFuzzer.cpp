#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const doodle::platform::PngLimits limits{256, 256};
  auto header = doodle::platform::ReadPngSize(bytes, limits);
  auto picture = doodle::platform::DecodePng(bytes, limits);
  // A decode that succeeds must agree with the header it was checked against.
  if (picture && header && (picture->width() != header->width || picture->height() != header->height)) __builtin_trap();
  return 0;
}
