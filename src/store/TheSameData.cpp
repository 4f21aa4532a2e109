/*
 * Keeps the puzzle's scores and its last fetched opponents, and maps them to and from JSON under
 * the same three keys.
 */
#include "store/TheSameData.h"

#include <algorithm>

#include "store/EternalScoutedCharactor.h"
#include "store/ProfileJson.h"

namespace doodle::store {

// The two maxima part ways once SentedScore has run: with a hi score of 90 and nothing unsent, a
// 40 leaves the 90 alone and becomes the unsent score.
void TheSameData::setScore(int32_t score) {
  hiScore_ = std::max(hiScore_, score);
  unsentScore_ = std::max(unsentScore_, score);
}

std::vector<core::CharactorPtr> TheSameData::GetOnlineCharas() const {
  if (!onlineCharas_) return {};
  return ProfileJson::Copies(*onlineCharas_);
}

void TheSameData::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("hiScore").Int(hiScore_);
  w.Key("unsentScore").Int(unsentScore_);
  w.Key("onlineCharas");
  ProfileJson::WriteCharactors(w, onlineCharas_);
  w.EndObject();
}

TheSameData TheSameData::FromJson(const platform::JsonValue& v, ReadIssues& issues) {
  TheSameData data;
  JsonFields::Read(v, "hiScore", data.hiScore_, issues);
  JsonFields::Read(v, "unsentScore", data.unsentScore_, issues);
  data.onlineCharas_ = ProfileJson::ReadCharactors(v, "onlineCharas", issues);
  return data;
}

}  // namespace doodle::store
