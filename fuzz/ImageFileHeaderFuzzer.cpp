#include <cstddef>
#include <cstdint>
#include <span>

#include "paint/scene/ImageFileHeader.h"

// Photos dropped onto the window or picked from a folder: their header is read before any decode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using doodle::paint::ImageFileHeader;
  const std::span<const uint8_t> bytes(data, size);
  const auto header = ImageFileHeader::Read(bytes);
  if (!header) return 0;
  // A size that is read is a real size, and the format agrees with the sniffed one.
  if (header->width <= 0 || header->height <= 0) __builtin_trap();
  if (header->format != ImageFileHeader::Sniff(bytes)) __builtin_trap();
  return 0;
}
