/*
 * Measures a character record's text fields against byte limits, for a record already built or for
 * one just decoded from JSON. Plain size comparisons come first, and an error text is put together
 * only when one of them fails.
 */
#include "store/RecordLimits.h"

#include <string>

#include "platform/Json.h"

namespace doodle::store {
namespace {

// The limit itself still passes: a name of 1024 bytes is accepted and one of 1025 is refused.
Status CheckSize(std::string_view field, std::string_view text, size_t limit) {
  if (text.size() <= limit) return {};
  return Error{"field \"" + std::string(field) + "\" is " + std::to_string(text.size()) + " bytes, the limit is " +
               std::to_string(limit)};
}

}  // namespace

Status RecordLimits::CheckId(std::string_view id) { return CheckSize("id", id, kMaxIdBytes); }

Status RecordLimits::CheckCharactor(const core::Charactor& c) {
  // Every stored record is checked as it loads: a record within the limits builds no message.
  const std::string_view special = c.hissatsuwazaName ? std::string_view(*c.hissatsuwazaName) : std::string_view();
  if (c.id.size() <= kMaxIdBytes && c.name.size() <= kMaxNameBytes && special.size() <= kMaxNameBytes &&
      c.base64image.size() <= kMaxBase64ImageBytes)
    return {};
  // The list runs all four checks before the loop starts, and the first failure in this order is
  // reported. An absent special name counts as zero bytes.
  for (Status s :
       {CheckId(c.id), CheckSize("name", c.name, kMaxNameBytes), CheckSize("hissatsuwazaName", special, kMaxNameBytes),
        CheckSize("base64image", c.base64image, kMaxBase64ImageBytes)}) {
    if (!s) return Error{"character record: " + s.message()};
  }
  return {};
}

Result<core::CharactorPtr> RecordLimits::ReadCharactor(const platform::JsonValue& value) {
  auto charactor = core::Charactor::FromJson(value);
  if (!charactor) return charactor.error();
  if (Status s = CheckCharactor(**charactor); !s) return s.error();
  return charactor;
}

}  // namespace doodle::store
