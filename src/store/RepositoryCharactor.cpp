/*
 * Converts the three-list document to JSON text and back. Writing goes through WriteJson, while
 * FromJson fills a fresh document list by list and gathers complaints in the caller's issues, so
 * one bad list doesn't cost the others.
 */
#include "store/RepositoryCharactor.h"

#include "platform/Json.h"
#include "store/RecordLimits.h"

namespace doodle::store {

// The member order must match the prefix and suffix constants in the header, which spell out this
// same text. Empty lists are written too: with only rates filled, the output starts
// {"charactors":[],"rates":[.
void RepositoryCharactor::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("charactors").StartArray();
  for (const auto& c : charactors) c->WriteJson(w);
  w.EndArray();
  w.Key("rates").StartArray();
  for (const auto& r : rates) r.WriteJson(w);
  w.EndArray();
  w.Key("IsOnlineChallanger").StartArray();
  for (const auto& id : IsOnlineChallanger) w.String(id);
  w.EndArray();
  w.EndObject();
}

std::string RepositoryCharactor::ToJson() const {
  platform::JsonWriter w;
  WriteJson(w);
  return w.Take();
}

Result<RepositoryCharactor> RepositoryCharactor::FromJson(const platform::JsonValue& v, ReadIssues& issues) {
  if (!v.IsObject()) return Error{"the document should be an object, found " + std::string(v.TypeName())};
  RepositoryCharactor doc;
  if (auto list = JsonFields::ReadArray<core::CharactorPtr>(v, "charactors", RecordLimits::ReadCharactor, issues))
    doc.charactors = std::move(*list);
  if (auto list = JsonFields::ReadArray<Rate>(v, "rates", Rate::FromJson, issues)) doc.rates = std::move(*list);
  // Prefixing the message with "an id " lets an issue say what kind of entry was wrong.
  auto readId = [](const platform::JsonValue& e) -> Result<std::string> {
    auto id = JsonFields::ReadString(e);
    if (!id) return Error{"an id " + id.message()};
    if (Status s = RecordLimits::CheckId(*id); !s) return s.error();
    return id;
  };
  if (auto list = JsonFields::ReadArray<std::string>(v, "IsOnlineChallanger", readId, issues))
    doc.IsOnlineChallanger = std::move(*list);
  return doc;
}

}  // namespace doodle::store
