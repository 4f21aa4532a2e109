/*
 * Builds the copy of a character that travels between players and decides whether such a copy is
 * acceptable. FromRecord decodes the picture, takes over the names and the hue, and passes the
 * result through Check, so its caller gets either a value within the limits or an error. Check
 * stops at the first rule broken and names it in the message.
 */
#include "share/SharedCharacter.h"

#include <cmath>

#include "core/ApplicationUtility.h"
#include "engine/Utf8.h"

namespace doodle::share {
namespace {

// The limit counts bytes, not characters: a kana takes three bytes in UTF-8, so 1024 bytes hold
// 341 of them. The size is tested first so that oversized text is never sanitized.
Status CheckText(const char* what, const std::string& text) {
  if (text.size() > SharedCharacter::kMaxTextBytes)
    return Error{std::string(what) + " is " + std::to_string(text.size()) + " bytes, the limit is " +
                 std::to_string(SharedCharacter::kMaxTextBytes)};
  if (engine::Utf8::Sanitize(text) != text) return Error{std::string(what) + " is not valid UTF-8 text"};
  return {};
}

}  // namespace

Result<SharedCharacter> SharedCharacter::FromRecord(const core::Charactor& charactor) {
  auto picture = core::ApplicationUtility::GetTexture2DFromBase64(charactor.base64image, {kMaxSide, kMaxSide});
  if (!picture) return Error{"the character's picture does not decode: " + picture.message()};
  SharedCharacter shared{**picture, charactor.name, charactor.hissatsuwazaName, charactor.hissatsuwazaColor};
  if (Status s = shared.Check(); !s) return s.error();
  return shared;
}

Status SharedCharacter::Check() const {
  if (picture.width() < 1 || picture.height() < 1 || picture.width() > kMaxSide || picture.height() > kMaxSide)
    return Error{"picture is " + std::to_string(picture.width()) + " × " + std::to_string(picture.height()) +
                 ", a character's picture is 1 to " + std::to_string(kMaxSide) + " pixels a side"};
  // Sides within range are not enough: 50 × 50 is 2500 pixels and passes, 5 × 5 is 25 and is
  // refused.
  if (picture.pixels().size() % 4 != 0)
    return Error{"picture is " + std::to_string(picture.width()) + " × " + std::to_string(picture.height()) +
                 ", a character's pixel count is a multiple of 4"};
  if (Status s = CheckText("name", name); !s) return s;
  if (hissatsuwazaName)
    if (Status s = CheckText("special-move name", *hissatsuwazaName); !s) return s;
  // NaN compares false with both bounds, so without isfinite it would pass the range test.
  if (!std::isfinite(hissatsuwazaColor) || hissatsuwazaColor < 0 || hissatsuwazaColor > 1)
    return Error{"special-move colour is " + std::to_string(hissatsuwazaColor) + ", a hue is 0 to 1"};
  return {};
}

}  // namespace doodle::share
