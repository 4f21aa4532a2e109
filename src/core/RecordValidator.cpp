/*
 * Decides whether a character record from outside may be used: it parses size-limited JSON, builds
 * a character and holds its fields against the generator's own draw ranges. The check helpers
 * return an empty Status for success or an Error naming the field, and the first failure in a
 * fixed order is the one reported. The picture comes last, so Base64 and PNG work is spent only on
 * records whose other fields passed.
 */
#include "core/RecordValidator.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/CharactorGenerator.h"
#include "engine/Utf8.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/Png.h"

namespace doodle::core {
namespace {

using Bounds = CharactorGenerator::DrawBounds;

// Keeps a long text from flooding an error message: beyond 64 bytes only the first 64 and an
// ellipsis are shown.
std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 64;
  return "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "…" : "") + "\"";
}

Status CheckRange(const char* field, int32_t value, int32_t lowest, int32_t highest) {
  if (value >= lowest && value <= highest) return {};
  return Error{std::string(field) + " is " + std::to_string(value) + ", a character has " + std::to_string(lowest) +
               " to " + std::to_string(highest)};
}

// The draw bounds exclude their upper end, so bounds of 10 and 20 accept 10 to 19.
Status CheckDrawn(const char* field, int32_t value, Bounds bounds) {
  return CheckRange(field, value, bounds.lower, bounds.upper - 1);
}

// Pads to at least four hex digits, so 8 becomes U+0008. The longest result, eight digits, takes
// 11 bytes with its terminator.
std::string CodePointText(uint32_t code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", code);
  return buffer;
}

Status CheckName(const char* field, std::string_view text, bool backspaceAllowed) {
  // Validity is tested first, so that the count and the byte scan below work on well-formed text.
  if (engine::Utf8::Sanitize(text).size() != text.size()) return Error{std::string(field) + " is not valid UTF-8"};
  const int length = engine::Utf8::Length(text);
  if (length > RecordValidator::kMaxNameCodePoints)
    return Error{std::string(field) + " has " + std::to_string(length) + " characters, at most " +
                 std::to_string(RecordValidator::kMaxNameCodePoints) + " are allowed"};
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // One past the highest Unicode code point, so it can mean "none found" while 0 still counts as
    // a control character.
    uint32_t control = 0x110000;
    // Bytes of multi-byte characters are 0x80 or above and cannot match here.
    if (byte < 0x20 || byte == 0x7F) control = byte;
    // U+0080…U+009F, the second row of control characters, is 0xC2 0x80…0x9F in UTF-8.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      control = static_cast<unsigned char>(text[i + 1]);
    if (control == 0x110000 || (control == 0x08 && backspaceAllowed)) continue;
    return Error{std::string(field) + " " + Quoted(text) + " holds the control character " + CodePointText(control)};
  }
  return {};
}

// The decoded size itself is dropped; only the success of reading it within the side limits
// counts.
Status CheckPicture(std::string_view base64image) {
  auto png = platform::DecodeBase64(base64image);
  if (!png) return Error{"base64image: " + png.message()};
  auto size = platform::ReadPngSize(*png, {RecordValidator::kMaxPictureSide, RecordValidator::kMaxPictureSide});
  if (!size) return Error{"base64image: " + size.message()};
  return {};
}

}  // namespace

Status RecordValidator::Check(const Charactor& c) {
  using G = CharactorGenerator;
  // The id goes first because the later messages are prefixed with it.
  if (!platform::IsGuid(c.id)) return Error{"character record: id " + Quoted(c.id) + " is not a GUID"};
  // All of these run before a result is looked at, and the array order decides which failure is
  // reported. Each maximum stands before its current value: with maxHitPoint 100, hitPoint may be
  // 0 to 100, but a maxHitPoint out of range is named first. A missing hissatsuwazaName passes.
  const Status checks[] = {
      CheckDrawn("maxHitPoint", c.maxHitPoint, G::kHitPointDraw),
      CheckRange("hitPoint", c.hitPoint, 0, c.maxHitPoint),
      CheckDrawn("attackPoint", c.attackPoint, G::kAttackPointDraw),
      CheckDrawn("hissatsuAttackPoint", c.hissatsuAttackPoint, G::kHissatsuAttackPointDraw),
      CheckDrawn("diffencePoint", c.diffencePoint, G::kDiffencePointDraw),
      CheckDrawn("maxSpeedPoint", c.maxSpeedPoint, G::kSpeedPointDraw),
      CheckRange("speedPoint", c.speedPoint, 0, c.maxSpeedPoint),
      CheckDrawn("hissatsuHatsudoRate", c.hissatsuHatsudoRate, G::kHissatsuHatsudoRateDraw),
      CheckDrawn("hitRate", c.hitRate, G::kHitRateDraw),
      CheckDrawn("dodgeRate", c.dodgeRate, G::kDodgeRateDraw),
      std::isfinite(c.hissatsuwazaColor)
          ? Status{}
          : Error{"hissatsuwazaColor is " + std::to_string(c.hissatsuwazaColor) + ", a hue is a finite number"},
      CheckName("name", c.name, true),
      c.hissatsuwazaName ? CheckName("hissatsuwazaName", *c.hissatsuwazaName, false) : Status{},
  };
  for (const Status& s : checks)
    if (!s) return Error{"character " + c.id + ": " + s.message()};
  if (Status s = CheckPicture(c.base64image); !s) return Error{"character " + c.id + ": " + s.message()};
  return {};
}

// Parse and conversion errors get the "character record" prefix here; an error from Check is
// passed on unchanged, since it already says which record it is about.
Result<CharactorPtr> RecordValidator::Read(std::string_view json) {
  auto doc = platform::JsonDocument::Parse(json, kMaxRecordBytes);
  if (!doc) return Error{"character record: " + doc.message()};
  auto charactor = Charactor::FromJson(doc->Root());
  if (!charactor) return Error{"character record: " + charactor.message()};
  if (Status s = Check(**charactor); !s) return s.error();
  return charactor;
}

}  // namespace doodle::core
