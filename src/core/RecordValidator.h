#pragma once

#include <cstddef>
#include <string_view>

#include "core/Charactor.h"
#include "engine/Result.h"

namespace doodle::core {

// A character that comes from outside the device (the online pool, a rival's team, a shared file)
// was written by someone else's program: it fights only if it could have been drawn. Its
// statistics lie in the ranges generation draws from, the current hit points and speed do not
// exceed their maxima, the hue is finite, the names are valid UTF-8 of bounded length without
// control characters (the backspace of the syllable tables excepted, in `name`), the id is a GUID
// and the picture a PNG of at most 256 × 256. An error names the field and its value.
class RecordValidator {
 public:
  static constexpr int kMaxNameCodePoints = 32;
  static constexpr int kMaxPictureSide = 256;
  static constexpr size_t kMaxRecordBytes = 512 * 1024;

  static Status Check(const Charactor& charactor);
  // JSON text (at most kMaxRecordBytes) to a checked record, not initialised.
  static Result<CharactorPtr> Read(std::string_view json);
};

}  // namespace doodle::core
