#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace doodle::share {

// Text chunks in PNG files, walked with every length checked; the image data is left alone.
class PngText {
 public:
  // The PNG with an uncompressed international text chunk (UTF-8) added before its end chunk.
  static Result<std::vector<uint8_t>> Add(std::span<const uint8_t> png, std::string_view keyword,
                                          std::string_view text);
  // The text of the first tEXt, zTXt or iTXt chunk with that keyword; none when there is none.
  // A file that is not a PNG, or is cut or damaged before the chunk is found, is an error.
  static Result<std::optional<std::string>> Find(std::span<const uint8_t> png, std::string_view keyword,
                                                 size_t maxTextBytes);

  static bool HasSignature(std::span<const uint8_t> bytes);
};

}  // namespace doodle::share
