#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/Charactor.h"
#include "store/JsonFields.h"

namespace doodle::store {

// Character lists inside the profile. An unset list ("none") is written as null and read back as
// unset, so "no team chosen yet" survives a restart distinct from "an empty team".
class ProfileJson {
 public:
  static void WriteCharactors(platform::JsonWriter& w, const std::optional<std::vector<core::CharactorPtr>>& list);
  static void WriteCharactors(platform::JsonWriter& w, const std::vector<core::CharactorPtr>& list);
  static void WriteStrings(platform::JsonWriter& w, const std::vector<std::string>& list);
  // nullopt when missing, null or of the wrong type (reported); bad records are skipped.
  static std::optional<std::vector<core::CharactorPtr>> ReadCharactors(const platform::JsonValue& parent,
                                                                       std::string_view key, ReadIssues& issues);
  static std::vector<core::CharactorPtr> Copies(const std::vector<core::CharactorPtr>& list);
};

}  // namespace doodle::store
