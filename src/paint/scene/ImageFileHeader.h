#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace doodle::paint {

// The pixel size an image file declares, read from its header before anything is decoded, so a
// huge picture is refused without allocating it.
struct ImageFileHeader {
  enum class Format { Unknown, Png, Jpeg };
  Format format = Format::Unknown;
  int width = 0, height = 0;

  static Format Sniff(std::span<const uint8_t> bytes);
  // PNG IHDR or the first JPEG start-of-frame; nullopt for other files and damaged headers.
  static std::optional<ImageFileHeader> Read(std::span<const uint8_t> bytes);
};

}  // namespace doodle::paint
