#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Picture.h"
#include "engine/Result.h"

namespace doodle::platform {

struct PngLimits {
  int maxWidth = 4096;
  int maxHeight = 4096;
};

// Decodes any PNG to RGBA8; the file's top row becomes the picture's highest row.
Result<engine::Picture> DecodePng(std::span<const uint8_t> bytes, PngLimits limits = {});

// Lossless 8-bit RGBA PNG.
std::vector<uint8_t> EncodePng(const engine::Picture& picture);

// Reads only the signature and header chunk: the size a decode would produce.
struct PngSize {
  int width = 0;
  int height = 0;
};
Result<PngSize> ReadPngSize(std::span<const uint8_t> bytes, PngLimits limits = {});

}  // namespace doodle::platform
