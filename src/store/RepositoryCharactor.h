#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "core/Charactor.h"
#include "store/JsonFields.h"
#include "store/Rate.h"

namespace doodle::store {

// The shape of the "charactor", "rate" and "challanger" documents: each fills one list and writes
// the other two as empty arrays.
struct RepositoryCharactor {
  std::vector<core::CharactorPtr> charactors;
  std::vector<Rate> rates;
  std::vector<std::string> IsOnlineChallanger;

  // The "charactor" and "rate" documents as the text around their one filled list, as ToJson
  // writes them, so a store can keep the entries one per row.
  static constexpr const char* kCharactorsPrefix = "{\"charactors\":[";
  static constexpr const char* kCharactorsSuffix = "],\"rates\":[],\"IsOnlineChallanger\":[]}";
  static constexpr const char* kRatesPrefix = "{\"charactors\":[],\"rates\":[";
  static constexpr const char* kRatesSuffix = "],\"IsOnlineChallanger\":[]}";

  // rates for Rate, charactors for Charactor; any other type does not compile.
  template <class T>
  std::vector<std::conditional_t<std::is_same_v<T, core::Charactor>, core::CharactorPtr, T>>& GetList() {
    static_assert(std::is_same_v<T, Rate> || std::is_same_v<T, core::Charactor>, "そんな型はないよ");
    if constexpr (std::is_same_v<T, Rate>)
      return rates;
    else
      return charactors;
  }

  void WriteJson(platform::JsonWriter& writer) const;
  std::string ToJson() const;
  // Fails only when the root is not an object; bad members and records land in `issues`.
  static Result<RepositoryCharactor> FromJson(const platform::JsonValue& value, ReadIssues& issues);
};

}  // namespace doodle::store
