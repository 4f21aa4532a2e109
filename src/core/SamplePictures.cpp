#include "core/SamplePictures.h"

#include <stdexcept>
#include <string>

namespace doodle::core {

// Defined in the source that the build generates from assets/samples/k00.png … k34.png.
std::span<const std::span<const uint8_t>> EmbeddedSamplePictures();

std::span<const uint8_t> SamplePicturePng(int kind) {
  const auto files = EmbeddedSamplePictures();
  if (kind < 0 || kind >= kSamplePictureCount || static_cast<size_t>(kind) >= files.size())
    throw std::out_of_range("sample picture kind " + std::to_string(kind) + " is outside 0-34");
  return files[static_cast<size_t>(kind)];
}

}  // namespace doodle::core
