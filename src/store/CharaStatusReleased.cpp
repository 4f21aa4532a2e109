/*
 * Turns one character's revealed flags into JSON and back. Both directions walk the kFlags table,
 * which ties each stored name to its bool member, so a new flag needs a member and a table row,
 * and its name cannot differ between writing and reading.
 */
#include "store/CharaStatusReleased.h"

#include <utility>

#include "platform/Json.h"
#include "store/RecordLimits.h"

namespace doodle::store {
namespace {

// Field names in stored order, with their members.
constexpr std::pair<const char*, bool CharaStatusReleased::*> kFlags[] = {
    {"rareReleased", &CharaStatusReleased::rareReleased},
    {"hitpointReleased", &CharaStatusReleased::hitpointReleased},
    {"attackpointReleased", &CharaStatusReleased::attackpointReleased},
    {"hissatsuattackpointReleased", &CharaStatusReleased::hissatsuattackpointReleased},
    {"diffencepointReleased", &CharaStatusReleased::diffencepointReleased},
    {"speedpointReleased", &CharaStatusReleased::speedpointReleased},
    {"hissatsuwazarateReleased", &CharaStatusReleased::hissatsuwazarateReleased},
    {"hitrateReleased", &CharaStatusReleased::hitrateReleased},
    {"dodgerateReleased", &CharaStatusReleased::dodgerateReleased},
};

}  // namespace

// False flags are written too, so a written record carries every name in the table.
void CharaStatusReleased::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("id").String(id);
  for (const auto& [name, flag] : kFlags) w.Key(name).Bool(this->*flag);
  w.EndObject();
}

Result<CharaStatusReleased> CharaStatusReleased::FromJson(const platform::JsonValue& v) {
  if (!v.IsObject()) return Error{"a revealed-values record should be an object, found " + std::string(v.TypeName())};
  CharaStatusReleased one;
  auto id = v.StringAt("id");
  if (!id) return Error{"revealed-values record: " + id.message()};
  // The id has to pass the record limits before it is taken over; a bad one rejects the whole
  // record.
  if (Status s = RecordLimits::CheckId(*id); !s) return Error{"revealed-values record: " + s.message()};
  one.id = std::move(*id);
  for (const auto& [name, flag] : kFlags) {
    // Skipping leaves the member's default, so records written before a flag existed still load.
    if (!v.Find(name)) continue;
    auto value = v.BoolAt(name);
    if (!value) return Error{"revealed-values record: " + value.message()};
    one.*flag = *value;
  }
  return one;
}

}  // namespace doodle::store
