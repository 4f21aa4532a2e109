/*
 * Turns a rating record into JSON and back.
 */
#include "store/Rate.h"

#include "platform/Json.h"
#include "store/RecordLimits.h"

namespace doodle::store {

void Rate::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("id").String(id);
  w.Key("rate").Int(rate);
  w.Key("lastupdatedTicks").Int64(lastupdatedTicks);
  w.EndObject();
}

// Strict, unlike the JsonFields reads: the first field that is missing or of the wrong type
// refuses the whole record, so a rating never silently falls back to 0.
Result<Rate> Rate::FromJson(const platform::JsonValue& v) {
  if (!v.IsObject()) return Error{"a rate record should be an object, found " + std::string(v.TypeName())};
  auto id = v.StringAt("id");
  if (!id) return Error{"rate record: " + id.message()};
  // The id is checked while still in place; it is moved into the record only at the end.
  if (Status s = RecordLimits::CheckId(*id); !s) return Error{"rate record: " + s.message()};
  auto rate = v.Int32At("rate");
  if (!rate) return Error{"rate record: " + rate.message()};
  auto ticks = v.Int64At("lastupdatedTicks");
  if (!ticks) return Error{"rate record: " + ticks.message()};
  return Rate(std::move(*id), *rate, *ticks);
}

}  // namespace doodle::store
