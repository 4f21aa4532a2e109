#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace doodle::platform {

// Standard alphabet, padded, no line breaks.
std::string EncodeBase64(std::span<const uint8_t> bytes);
// Strict: refuses other characters, missing padding, line breaks and non-zero trailing bits.
Result<std::vector<uint8_t>> DecodeBase64(std::string_view text);

}  // namespace doodle::platform
