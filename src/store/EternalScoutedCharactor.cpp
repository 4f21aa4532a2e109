/*
 * Pairs a character with the tick count of when it was kept, and turns the pair into JSON and
 * back. The public constructor and both copy operations go through CopyCharactor, so a copied
 * entry has a record of its own, while FromJson adopts the character it has just read.
 */
#include "store/EternalScoutedCharactor.h"

#include "platform/Json.h"
#include "store/RecordLimits.h"

namespace doodle::store {

core::CharactorPtr CopyCharactor(const core::CharactorPtr& charactor) {
  return charactor ? std::make_shared<core::Charactor>(*charactor) : nullptr;
}

EternalScoutedCharactor::EternalScoutedCharactor(int64_t scoutedDatetimeTicks, const core::CharactorPtr& charactor)
    : scoutedDatetimeTicks_(scoutedDatetimeTicks), charactor_(CopyCharactor(charactor)) {}

EternalScoutedCharactor::EternalScoutedCharactor(const EternalScoutedCharactor& other)
    : scoutedDatetimeTicks_(other.scoutedDatetimeTicks_), charactor_(CopyCharactor(other.charactor_)) {}

EternalScoutedCharactor& EternalScoutedCharactor::operator=(const EternalScoutedCharactor& other) {
  // Self-assignment would otherwise swap the record for a fresh copy, and holders of the old
  // pointer would no longer see this entry's object.
  if (this != &other) {
    scoutedDatetimeTicks_ = other.scoutedDatetimeTicks_;
    charactor_ = CopyCharactor(other.charactor_);
  }
  return *this;
}

void EternalScoutedCharactor::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("_scoutedDatetimeTicks").Int64(scoutedDatetimeTicks_);
  w.Key("_charactor");
  // The key is written even without a character, because FromJson treats a missing key as an
  // error.
  if (charactor_)
    charactor_->WriteJson(w);
  else
    w.Null();
  w.EndObject();
}

Result<EternalScoutedCharactor> EternalScoutedCharactor::FromJson(const platform::JsonValue& v) {
  if (!v.IsObject()) return Error{"a scouted entry should be an object, found " + std::string(v.TypeName())};
  auto ticks = v.Int64At("_scoutedDatetimeTicks");
  if (!ticks) return Error{"scouted entry: " + ticks.message()};
  auto member = v.Find("_charactor");
  if (!member) return Error{"scouted entry: field \"_charactor\" is missing"};
  auto charactor = RecordLimits::ReadCharactor(*member);
  if (!charactor) return Error{"scouted entry: " + charactor.message()};
  // Adopt selects the private constructor, which moves the pointer in; the public one would copy
  // the record just built.
  return EternalScoutedCharactor(Adopt{}, *ticks, std::move(*charactor));
}

}  // namespace doodle::store
