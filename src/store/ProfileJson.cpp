/*
 * Writes lists of characters and strings as JSON arrays, reads character lists back through
 * JsonFields::ReadArray, and makes deep copies of them.
 */
#include "store/ProfileJson.h"

#include "store/EternalScoutedCharactor.h"
#include "store/RecordLimits.h"

namespace doodle::store {

// An unset list becomes null and an empty one []; ReadCharactors turns these back into nullopt and
// an empty vector.
void ProfileJson::WriteCharactors(platform::JsonWriter& w, const std::optional<std::vector<core::CharactorPtr>>& list) {
  if (list)
    WriteCharactors(w, *list);
  else
    w.Null();
}

void ProfileJson::WriteCharactors(platform::JsonWriter& w, const std::vector<core::CharactorPtr>& list) {
  w.StartArray();
  for (const auto& c : list) {
    // A null entry is written as null, so the entries after it keep their positions in the array.
    if (c)
      c->WriteJson(w);
    else
      w.Null();
  }
  w.EndArray();
}

void ProfileJson::WriteStrings(platform::JsonWriter& w, const std::vector<std::string>& list) {
  w.StartArray();
  for (const auto& s : list) w.String(s);
  w.EndArray();
}

std::optional<std::vector<core::CharactorPtr>> ProfileJson::ReadCharactors(const platform::JsonValue& parent,
                                                                           std::string_view key, ReadIssues& issues) {
  return JsonFields::ReadArray<core::CharactorPtr>(parent, key, RecordLimits::ReadCharactor, issues);
}

std::vector<core::CharactorPtr> ProfileJson::Copies(const std::vector<core::CharactorPtr>& list) {
  std::vector<core::CharactorPtr> copies;
  copies.reserve(list.size());
  // CopyCharactor gives null for null, so the copy has the same length and indexes as the source.
  for (const auto& c : list) copies.push_back(CopyCharactor(c));
  return copies;
}

}  // namespace doodle::store
